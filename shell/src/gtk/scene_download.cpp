/*
 * Hooks four handlers onto each download the web context starts. The destination is decided first,
 * the size is watched as data arrives, and the end is told by finished or failed. The handlers
 * share a mark kept on the WebKitDownload under kFailedKey: a refusal or a failure sets it, and
 * later handlers that see it stay silent, so an outcome is not told twice. The ShellServices
 * travel with the signals as their user data.
 */
#include "shell/src/gtk/scene_download.h"

#include <cstdio>
#include <filesystem>
#include <string_view>
#include <system_error>

#include <nlohmann/json.hpp>

#include "shell/src/event_commands.h"
#include "shell/src/scene_commands.h"

namespace orvanta::gtk {
namespace {

namespace fs = std::filesystem;

void say(const std::string& line) { std::fprintf(stderr, "orvanta: %s\n", line.c_str()); }

ShellServices& services_of(gpointer data) { return *static_cast<ShellServices*>(data); }

// The outcome to standard error and to the pages that listen for it.
void tell(ShellServices& services, const std::string& line, const nlohmann::json& outcome) {
  say(line);
  event_commands::deliver(services, kSceneSavedEvent, outcome);
}

// Any non-null value under this key counts; the number stored is never read. The mark lives on the
// download object, so it goes with it and no table of downloads is kept.
constexpr const char* kFailedKey = "orvanta-download-failed";

void refuse(WebKitDownload* download, ShellServices& services, const std::string& why) {
  tell(services, "download refused: " + why, {{"saved", false}, {"reason", why}});
  // Marked before the cancel, because cancelling makes WebKit emit failed and then finished, and
  // both look for the mark.
  g_object_set_data(G_OBJECT(download), kFailedKey, GINT_TO_POINTER(1));
  webkit_download_cancel(download);
}

gboolean decide_destination(WebKitDownload* download, gchar* suggested, gpointer data) {
  ShellServices& services = services_of(data);
  const std::string& folder = services.folders.app_data;
  const char* uri = webkit_uri_request_get_uri(webkit_download_get_request(download));
  if (Status allowed = scene_commands::may_save_download(uri ? uri : "", suggested ? suggested : ""); !allowed) {
    refuse(download, services, allowed.message());
    // TRUE marks the signal as handled, on a refusal too, so that no other handler goes on to
    // choose a destination.
    return TRUE;
  }
  if (folder.empty()) {
    refuse(download, services, "the scene was not saved: the application has no data folder");
    return TRUE;
  }
  std::error_code ec;
  fs::create_directories(folder, ec);
  const fs::path target = fs::path(folder) / scene_commands::kSavedSceneFile;
  if (ec) {
    refuse(download, services, "the scene was not saved to " + target.string() + ": " + ec.message());
    return TRUE;
  }
  gchar* target_uri = g_filename_to_uri(target.c_str(), nullptr, nullptr);
  if (!target_uri) {
    refuse(download, services, "the scene was not saved: " + target.string() + " is not a file name");
    return TRUE;
  }
  // Each save goes to the same file, so a second one finds it there; without this WebKit would
  // fail that download.
  webkit_download_set_allow_overwrite(download, TRUE);
  webkit_download_set_destination(download, target_uri);
  g_free(target_uri);
  return TRUE;
}

void received_data(WebKitDownload* download, guint64, gpointer data) {
  ShellServices& services = services_of(data);
  if (g_object_get_data(G_OBJECT(download), kFailedKey)) return;  // refused already
  // The signal's own number is only the latest chunk, so the running total is asked of the
  // download. Exactly kMaxSceneBytes still passes; one byte more is refused. The shift by 20 turns
  // bytes into MiB for the message.
  if (webkit_download_get_received_data_length(download) > scene_commands::kMaxSceneBytes)
    refuse(download, services, "the scene is larger than " + std::to_string(scene_commands::kMaxSceneBytes >> 20) + " MiB");
}

// Also the end of a failed download: only one that did not fail says where it went.
void finished(WebKitDownload* download, gpointer data) {
  if (g_object_get_data(G_OBJECT(download), kFailedKey)) return;
  const gchar* destination = webkit_download_get_destination(download);
  gchar* path = destination ? g_filename_from_uri(destination, nullptr, nullptr) : nullptr;
  if (path && fs::exists(path))
    tell(services_of(data), std::string("scene saved to ") + path, {{"saved", true}, {"path", path}});
  g_free(path);
}

void failed(WebKitDownload* download, GError* error, gpointer data) {
  const bool said = g_object_get_data(G_OBJECT(download), kFailedKey) != nullptr;
  // finished follows failed, and without the mark it could find the file of an earlier save and
  // report that one as saved.
  g_object_set_data(G_OBJECT(download), kFailedKey, GINT_TO_POINTER(1));
  // A download cancelled here has said why already.
  if (said || g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER)) return;
  const std::string why = error ? error->message : "the download failed";
  tell(services_of(data), "the scene was not saved: " + why, {{"saved", false}, {"reason", why}});
}

void download_started(WebKitWebContext*, WebKitDownload* download, gpointer data) {
  g_signal_connect(download, "decide-destination", G_CALLBACK(decide_destination), data);
  g_signal_connect(download, "received-data", G_CALLBACK(received_data), data);
  g_signal_connect(download, "finished", G_CALLBACK(finished), data);
  g_signal_connect(download, "failed", G_CALLBACK(failed), data);
}

}  // namespace

void install_scene_download(WebKitWebContext* context, ShellServices& services) {
  g_signal_connect(context, "download-started", G_CALLBACK(download_started), &services);
}

}  // namespace orvanta::gtk
