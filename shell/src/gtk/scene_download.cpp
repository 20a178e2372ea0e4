#include "shell/src/gtk/scene_download.h"

#include <cstdio>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "shell/src/origin.h"
#include "shell/src/request.h"
#include "shell/src/scene_commands.h"

namespace orvanta::gtk {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kBlobScheme = "blob:";

void say(const std::string& line) { std::fprintf(stderr, "orvanta: %s\n", line.c_str()); }

// A blob: address made by a page of the application origin.
bool from_app_page(const char* uri) {
  const std::string_view u = uri ? uri : "";
  return u.substr(0, kBlobScheme.size()) == kBlobScheme && origin_of(u.substr(kBlobScheme.size())) == kAppOrigin;
}

constexpr const char* kFailedKey = "orvanta-download-failed";

void refuse(WebKitDownload* download, const std::string& why) {
  say("download refused: " + why);
  g_object_set_data(G_OBJECT(download), kFailedKey, GINT_TO_POINTER(1));
  webkit_download_cancel(download);
}

gboolean decide_destination(WebKitDownload* download, gchar* suggested, gpointer data) {
  const std::string& folder = *static_cast<const std::string*>(data);
  const char* uri = webkit_uri_request_get_uri(webkit_download_get_request(download));
  if (!from_app_page(uri)) {
    refuse(download, std::string("it does not come from the application's page: ") + (uri ? uri : "(none)"));
    return TRUE;
  }
  if (!suggested || std::string_view(suggested) != scene_commands::kSavedSceneFile) {
    refuse(download, std::string("the page may only save ") + std::string(scene_commands::kSavedSceneFile) +
                         ", not " + (suggested ? suggested : "(unnamed)"));
    return TRUE;
  }
  if (folder.empty()) {
    refuse(download, "the scene was not saved: the application has no data folder");
    return TRUE;
  }
  std::error_code ec;
  fs::create_directories(folder, ec);
  const fs::path target = fs::path(folder) / scene_commands::kSavedSceneFile;
  if (ec) {
    refuse(download, "the scene was not saved to " + target.string() + ": " + ec.message());
    return TRUE;
  }
  gchar* target_uri = g_filename_to_uri(target.c_str(), nullptr, nullptr);
  if (!target_uri) {
    refuse(download, "the scene was not saved: " + target.string() + " is not a file name");
    return TRUE;
  }
  webkit_download_set_allow_overwrite(download, TRUE);
  webkit_download_set_destination(download, target_uri);
  g_free(target_uri);
  return TRUE;
}

void received_data(WebKitDownload* download, guint64, gpointer) {
  if (g_object_get_data(G_OBJECT(download), kFailedKey)) return;  // refused already
  if (webkit_download_get_received_data_length(download) > scene_commands::kMaxSceneBytes)
    refuse(download, "the scene is larger than " + std::to_string(scene_commands::kMaxSceneBytes >> 20) + " MiB");
}

// Also the end of a failed download: only one that did not fail says where it went.
void finished(WebKitDownload* download, gpointer) {
  if (g_object_get_data(G_OBJECT(download), kFailedKey)) return;
  const gchar* destination = webkit_download_get_destination(download);
  gchar* path = destination ? g_filename_from_uri(destination, nullptr, nullptr) : nullptr;
  if (path && fs::exists(path)) say(std::string("scene saved to ") + path);
  g_free(path);
}

void failed(WebKitDownload* download, GError* error, gpointer) {
  const bool said = g_object_get_data(G_OBJECT(download), kFailedKey) != nullptr;
  g_object_set_data(G_OBJECT(download), kFailedKey, GINT_TO_POINTER(1));
  // A download cancelled here has said why already.
  if (said || g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER)) return;
  say(std::string("the scene was not saved: ") + (error ? error->message : "the download failed"));
}

void download_started(WebKitWebContext*, WebKitDownload* download, gpointer data) {
  g_signal_connect(download, "decide-destination", G_CALLBACK(decide_destination), data);
  g_signal_connect(download, "received-data", G_CALLBACK(received_data), nullptr);
  g_signal_connect(download, "finished", G_CALLBACK(finished), nullptr);
  g_signal_connect(download, "failed", G_CALLBACK(failed), nullptr);
}

}  // namespace

void install_scene_download(WebKitWebContext* context, const std::string& data_folder) {
  g_signal_connect(context, "download-started", G_CALLBACK(download_started),
                   const_cast<std::string*>(&data_folder));
}

}  // namespace orvanta::gtk
