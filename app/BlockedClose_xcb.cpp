/*
 * Catches the window manager's close request as a raw X11 event and hands it to a callback. The
 * constructor installs a filter only under X11; the filter compares client messages with two atoms
 * and the watched window. The destructor takes the filter out before deleting it, so Qt keeps no
 * dangling pointer.
 */
#include "BlockedClose.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
  const xcb_intern_atom_cookie_t cookie =
      xcb_intern_atom(connection, 1, static_cast<std::uint16_t>(std::strlen(name)), name);
  // The request asks only for an existing atom, so a name nobody has interned yields
  // XCB_ATOM_NONE, as does a failed reply. The caller frees the reply; freeing null is harmless.
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
  const xcb_atom_t atom = reply != nullptr ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
  std::free(reply);
  return atom;
}

}  // namespace

// Sees the X11 events before Qt does: the window manager's WM_DELETE_WINDOW
// message for the watched window is the close request.
class BlockedCloseWatch::Filter : public QAbstractNativeEventFilter {
public:
  Filter(QWidget& window, std::function<void()> onRequest) : FWindow(window), FOnRequest(std::move(onRequest)) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr) return;
    // Asked of the server once: every run watches, and a fast run should not
    // wait for two round trips.
    static const xcb_atom_t protocols = Atom(x11->connection(), "WM_PROTOCOLS");
    static const xcb_atom_t deleteWindow = Atom(x11->connection(), "WM_DELETE_WINDOW");
    FProtocols = protocols;
    FDelete = deleteWindow;
  }

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (FDelete == XCB_ATOM_NONE || type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks events sent with SendEvent, as close requests are; unmasked, they would
    // not equal XCB_CLIENT_MESSAGE.
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) return false;
    const auto* client = static_cast<const xcb_client_message_event_t*>(message);
    if (client->format != 32 || client->type != FProtocols || client->data.data32[0] != FDelete) return false;
    // winId() would create a native window that does not exist yet, hence the attribute test
    // first.
    if (!FWindow.testAttribute(Qt::WA_WState_Created) || client->window != FWindow.winId()) return false;
    FOnRequest();
    return true;
  }

private:
  QWidget& FWindow;
  std::function<void()> FOnRequest;
  xcb_atom_t FProtocols = XCB_ATOM_NONE;
  xcb_atom_t FDelete = XCB_ATOM_NONE;
};

BlockedCloseWatch::BlockedCloseWatch(QWidget& window, std::function<void()> onRequest) {
  // On another platform such as Wayland FFilter stays null, and the destructor has nothing to
  // undo.
  if (qGuiApp->nativeInterface<QNativeInterface::QX11Application>() == nullptr) return;
  FFilter = new Filter(window, std::move(onRequest));
  qGuiApp->installNativeEventFilter(FFilter);
}

BlockedCloseWatch::~BlockedCloseWatch() {
  if (FFilter == nullptr) return;
  qGuiApp->removeNativeEventFilter(FFilter);
  delete FFilter;
}
