#pragma once

#include <QColor>
#include <QPalette>

// The desktop colours the grid and its headers are painted in, named after
// the Windows system colours they stand for and mapped to the palette roles
// that mean the same here. Highlight colours are taken from the active group
// on purpose: the current cell keeps them while the grid has no focus.
namespace GridColors {

// clWindow: the background of text-bearing controls.
inline QColor Window(const QPalette& p) { return p.color(QPalette::Active, QPalette::Base); }
// clWindowText: their text.
inline QColor WindowText(const QPalette& p) { return p.color(QPalette::Active, QPalette::Text); }

// clGradientInactiveCaption (system colour 28): Qt has no role for caption
// gradients. AlternateBase is the nearest in meaning, but Fusion derives it
// from Base so faintly that the stripes vanish, so the Windows default
// (#D7E4F2, a light blue-grey) is used on light palettes; on a dark palette
// that colour would swallow the light text, so it is blended into Base there.
inline QColor GradientInactiveCaption(const QPalette& p) {
  const QColor fixed(0xD7, 0xE4, 0xF2);
  const QColor base = Window(p);
  if (base.lightness() >= 128) return fixed;
  const auto mix = [](int a, int b) { return (a * 5 + b) / 6; };
  return QColor(mix(base.red(), fixed.red()), mix(base.green(), fixed.green()), mix(base.blue(), fixed.blue()));
}

// clBtnFace and clBtnText: fixed cells (title row, indicator column).
inline QColor BtnFace(const QPalette& p) { return p.color(QPalette::Active, QPalette::Button); }
inline QColor BtnText(const QPalette& p) { return p.color(QPalette::Active, QPalette::ButtonText); }
// clBtnHighlight: the lit top and left edges of raised fixed cells.
inline QColor BtnHighlight(const QPalette& p) { return p.color(QPalette::Active, QPalette::Light); }
// cl3DDkShadow: the dark bottom and right edges (Shadow is the darkest 3D role;
// Dark would be clBtnShadow).
inline QColor DkShadow3D(const QPalette& p) { return p.color(QPalette::Active, QPalette::Shadow); }

// clHighlight and clHighlightText: the current cell.
inline QColor Highlight(const QPalette& p) { return p.color(QPalette::Active, QPalette::Highlight); }
inline QColor HighlightText(const QPalette& p) { return p.color(QPalette::Active, QPalette::HighlightedText); }

// clSilver and clRed are fixed colours, not system colours.
inline QColor Silver() { return QColor(0xC0, 0xC0, 0xC0); }
inline QColor Red() { return QColor(0xFF, 0x00, 0x00); }

// The triangle of the indicator is black on every palette.
inline QColor IndicatorArrow() { return QColor(0, 0, 0); }

}  // namespace GridColors
