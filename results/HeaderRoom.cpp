#include "HeaderRoom.h"

#include "BackgroundRelease.h"

// The private header needs the public ones it builds on before it.
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QStyleOption>
#include <QtWidgets/private/qheaderview_p.h>

#include <cstddef>
#include <new>
#include <vector>

namespace {

using SectionList = QList<QHeaderViewPrivate::SectionItem>;

// The hand-over's record lives in the first bytes, the list after them.
struct HeldRoom {
  alignas(std::max_align_t) std::byte Record[kReleaseRecordSize];
  SectionList Sections;
};

void ReleaseHeldRoom(void* at, std::size_t /*size*/) noexcept { delete static_cast<HeldRoom*>(at); }

QHeaderViewPrivate& Private(QHeaderView& header) {
  return *static_cast<QHeaderViewPrivate*>(QObjectPrivate::get(&header));
}
const QHeaderViewPrivate& Private(const QHeaderView& header) {
  return *static_cast<const QHeaderViewPrivate*>(QObjectPrivate::get(&header));
}

}  // namespace

void ReleaseRoomInBackground(QHeaderView& header) noexcept {
  QHeaderViewPrivate* d = &Private(header);
  // An emptied list keeps its capacity.
  if (!d->sectionItems.isEmpty() || d->sectionItems.capacity() == 0) return;
  try {
    std::vector<ReleasedBlock> blocks(1);
    auto* held = new HeldRoom;
    held->Sections.swap(d->sectionItems);
    blocks.front() = {held, sizeof(HeldRoom)};
    PrepareBackgroundRelease();
    ReleaseInBackground(std::move(blocks), ReleaseHeldRoom, AtProgramEnd::Release);
  } catch (const std::bad_alloc&) {
    // The room then goes with the header, on this thread.
  }
}

long long SectionRoom(const QHeaderView& header) noexcept {
  return Private(header).sectionItems.capacity();
}
