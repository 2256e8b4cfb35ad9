/*
 * Shows native open and save dialogs through GTK 3, each run modally until it is closed. GTK is
 * started on first use; if that fails, every later call returns none without trying again. Each
 * dialog gets the caller's filters, with extensions turned into glob patterns that ignore letter
 * case, and yields a path only when the user accepts. The dialog is then destroyed and pending GTK
 * events are drained before the call returns.
 */
#include "platform/gtk_file_dialogs.hpp"

#include "util/ascii_case.hpp"
#include "util/log.hpp"

#include <gtk/gtk.h>

namespace plantora::platform {

namespace {

// Once per run; GTK must not switch the process locale, or number texts would follow it.
bool gtk_ready() {
  // A static local, so initialisation runs once even with concurrent first calls, and its result
  // is kept for the rest of the run.
  static const bool ready = [] {
    // This must come before gtk_init_check, or GTK sets the locale during startup.
    gtk_disable_setlocale();
    const bool ok = gtk_init_check(nullptr, nullptr) != FALSE;
    if (!ok)
      util::log_error("plantora::platform",
                      "The file dialogs are unavailable: GTK could not start");
    return ok;
  }();
  return ready;
}

// The dialog's own window is destroyed asynchronously; let GTK finish before the frame goes on.
void pump_events() {
  while (gtk_events_pending())
    gtk_main_iteration_do(FALSE);
}

void add_filters(GtkFileChooser* chooser, const std::vector<ui::FileFilter>& filters) {
  for (const auto& f : filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, f.name.c_str());
    for (const auto& ext : f.extensions)
      gtk_file_filter_add_pattern(filter, gtk_filter_pattern(ext).c_str());
    gtk_file_chooser_add_filter(chooser, filter); // takes the floating reference
  }
}

std::optional<std::filesystem::path> run(GtkFileChooserNative* native) {
  std::optional<std::filesystem::path> chosen;
  if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(native)) == GTK_RESPONSE_ACCEPT) {
    // The filename is null when the choice has no local path, and then the result is none.
    if (gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(native))) {
      chosen = std::filesystem::path(name);
      g_free(name);
    }
  }
  gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(native));
  // gtk_file_chooser_native_new returned an owned reference, and it is dropped here after the
  // destroy.
  g_object_unref(native);
  pump_events();
  return chosen;
}

} // namespace

std::string gtk_filter_pattern(const std::string& extension) {
  // "*" matches every name and takes no "*." prefix.
  if (extension == "*")
    return extension;
  // GTK 3 matches patterns case by case: "plan.JPG" must pass the "jpg" filter too.
  std::string pattern = "*.";
  for (const char c : extension) {
    const char lower = util::ascii_lower(c);
    const char upper = util::ascii_upper(c);
    // Characters without case, such as digits and dots, stay as they are: "mp4" gives
    // "*.[mM][pP]4".
    if (lower == upper) {
      pattern += c;
    } else {
      pattern += '[';
      pattern += lower;
      pattern += upper;
      pattern += ']';
    }
  }
  return pattern;
}

std::optional<std::filesystem::path>
GtkFileDialogs::pick_file(const std::vector<ui::FileFilter>& filters) {
  if (!gtk_ready())
    return std::nullopt;
  GtkFileChooserNative* native =
      gtk_file_chooser_native_new(nullptr, nullptr, GTK_FILE_CHOOSER_ACTION_OPEN, nullptr, nullptr);
  add_filters(GTK_FILE_CHOOSER(native), filters);
  return run(native);
}

std::optional<std::filesystem::path>
GtkFileDialogs::save_file(const std::vector<ui::FileFilter>& filters,
                          const std::string& proposed_name) {
  if (!gtk_ready())
    return std::nullopt;
  GtkFileChooserNative* native =
      gtk_file_chooser_native_new(nullptr, nullptr, GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(native);
  add_filters(chooser, filters);
  // GTK asks the user before an existing file is overwritten.
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  // This fills in the name field only; the caller's filters are not applied to it.
  gtk_file_chooser_set_current_name(chooser, proposed_name.c_str());
  return run(native);
}

} // namespace plantora::platform
