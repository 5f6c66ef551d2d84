#pragma once

#include "SqlTokenizer.h"

// One letter per token kind, so that a line's colouring reads as a mask such as "KKKKKK_P".
inline char KindLetter(SqlTokenKind kind) {
  switch (kind) {
    case SqlTokenKind::Space: return '_';
    case SqlTokenKind::Comment: return 'C';
    case SqlTokenKind::ReservedWord: return 'K';
    case SqlTokenKind::Identifier: return 'I';
    case SqlTokenKind::String: return 'S';
    case SqlTokenKind::QuotedString: return 'Q';
    case SqlTokenKind::Variable: return 'V';
    case SqlTokenKind::Number: return 'N';
    case SqlTokenKind::Symbol: return 'P';
  }
  return '?';
}
