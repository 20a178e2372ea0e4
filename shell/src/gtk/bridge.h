// The command channel of one window: page script <-> isolated bridge <-> native dispatcher.
//
// Two scripts of the shell's own are injected into the top frame only, at document start:
//  - in the page's world, the page-side API window.__ORVANTA__ (invoke, listen, emit, emitTo);
//  - in an isolated script world that page scripts cannot reach, the bridge. It relays
//    window.postMessage requests whose source is the top window itself to the script message
//    handler, which is registered in that world only, and posts the answers back.
// Both scripts stay inert unless they run in the top frame at the application origin, and the
// native side takes the caller's origin from the web view's current address and the label from
// its own window. The wire format is page_wire.h's.
// Which frame sent a message is decided natively, never by the message (WebKit's script message
// carries no frame): the handler exists in the bridge's world only; the shell puts script in that
// world only in the top frame; and the bridge posts {key, message}, where the key is the window's
// channel key, random per window, written by the shell into that one script and held in its
// closure. A message without the key comes from something other than the top frame's bridge and
// is answered as not from the main frame; the message's own "mainFrame" is not read.
// Does not: decide what a message may do (answer_page_message does, in shared code).
// Main thread only. Needs WebKitGTK >= 2.40 (script message handlers with reply).
#pragma once

#include <webkit2/webkit2.h>

#include <string>
#include <string_view>

namespace orvanta::gtk {

class AppWindow;

inline constexpr const char* kBridgeWorld = "orvanta-bridge";
inline constexpr const char* kChannelName = "orvanta";

// A fresh channel key: 128 random bits, as 32 hexadecimal digits.
std::string new_channel_key();

// Injects both scripts (the bridge with `window`'s channel key) and registers the channel's
// handler for `window`. False when WebKit refuses the handler (the name is taken).
bool install_bridge(AppWindow& window, WebKitUserContentManager* content);

// Hands a message for the page (an event message, page_wire.h) to the bridge's world, which posts
// it to the page-side API.
void send_to_page(WebKitWebView* view, std::string_view message_json);

}  // namespace orvanta::gtk
