// The GTK 3 side of the dialogs. GTK runs on the dialog's thread, inside the modal loop; a signal of a widget is
// a user's action on the control model, and after each the widgets are refreshed from the model.
#include <gtk/gtk.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "Controls.h"
#include "GtkView.h"
#include "commctrl.h"
#include "windows.h"

namespace fernmoor::dialog::detail {

namespace {

// Compact widgets near the sizes the template gives, in a font that every machine of the build has.
constexpr char kStyleSheet[] =
    "* { font-family: \"DejaVu Sans\"; font-size: 8pt; }\n"
    "button { min-height: 0; min-width: 0; padding: 1px 6px; }\n"
    "combobox button { padding: 0 4px; }\n"
    "checkbutton { min-height: 0; padding: 0; }\n"
    "check { min-width: 12px; min-height: 12px; margin: 0 4px 0 0; }\n"
    "scale { min-height: 0; padding: 0 6px; }\n"
    "scale slider { min-width: 12px; min-height: 12px; margin: -5px; }\n"
    "frame > border { border-radius: 0; }\n"
    "headerbar { min-height: 0; padding: 0 6px; }\n"
    "headerbar button { padding: 0 2px; }\n";

// Asks once per process and keeps the answer: -1 is not yet asked, 0 is no, 1 is yes. A first
// answer of no therefore stays, even if DISPLAY is set later. The style sheet is installed along
// with the first yes, so it applies to the file chooser as well as to the dialogs.
bool DisplayAvailable() {
  static int answer = -1;
  if (answer < 0) {
    const char *display = std::getenv("DISPLAY");
    answer = display && *display && gtk_init_check(nullptr, nullptr) ? 1 : 0;
    if (answer) {
      GtkCssProvider *css = gtk_css_provider_new();
      gtk_css_provider_load_from_data(css, kStyleSheet, -1, nullptr);
      gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css),
                                                GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
      g_object_unref(css);
    }
  }
  return answer == 1;
}

// Control texts are in the process's code page, UTF-8 on this platform; anything else shows as replacements.
std::string Utf8(const std::string &text) {
  if (g_utf8_validate(text.c_str(), static_cast<gssize>(text.size()), nullptr)) return text;
  gchar *valid = g_utf8_make_valid(text.c_str(), static_cast<gssize>(text.size()));
  std::string out = valid;
  g_free(valid);
  return out;
}

std::string WindowText(HWND hwnd) {
  // Longer texts are cut to what fits in the buffer. If the cut falls inside a UTF-8 character,
  // Utf8 mends the broken end, so GTK still gets valid text.
  char buffer[4096];
  const int n = GetWindowTextA(hwnd, buffer, sizeof buffer);
  return Utf8(std::string(buffer, static_cast<size_t>(n > 0 ? n : 0)));
}

// A link control's text with its <a> part as a GTK link.
std::string LinkMarkup(const std::string &text) {
  std::string out;
  size_t at = 0;
  while (at < text.size()) {
    // Each round copies the text before a link and the link's inner text, both escaped, as a stray
    // ampersand would make GTK reject the whole markup. With the opening tag at 4 to 6 and the
    // closing tag at 9, the inner text is the 2 bytes from 7 and the search goes on at 13. A link
    // without its end is left to the last step, which shows it as plain text.
    const size_t open = text.find("<a", at);
    if (open == std::string::npos) break;
    const size_t openEnd = text.find('>', open);
    const size_t close = openEnd == std::string::npos ? std::string::npos : text.find("</a>", openEnd);
    if (close == std::string::npos) break;
    gchar *before = g_markup_escape_text(text.c_str() + at, static_cast<gssize>(open - at));
    gchar *inner = g_markup_escape_text(text.c_str() + openEnd + 1, static_cast<gssize>(close - openEnd - 1));
    out += before;
    // The target is a fixed word, and attributes of the original tag are dropped: OnLink reports
    // the control alone and does not use the target.
    out += "<a href=\"link\">";
    out += inner;
    out += "</a>";
    g_free(before);
    g_free(inner);
    at = close + 4;
  }
  gchar *rest = g_markup_escape_text(text.c_str() + at, static_cast<gssize>(text.size() - at));
  out += rest;
  g_free(rest);
  return out;
}

// The GTK signals hold a bare pointer to this object, so the window must not outlive it; the
// destructor destroys the window. The widgets belong to their GTK containers, and the pointers
// kept here are borrowed.
class GtkView final : public View {
public:
  GtkView(HWND dialog, const DialogTemplate &dialogTemplate, int width, int height) : m_Dialog(dialog) {
    m_Window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_resizable(GTK_WINDOW(m_Window), FALSE);
    m_Header = gtk_header_bar_new();
    gtk_header_bar_set_show_close_button(GTK_HEADER_BAR(m_Header), TRUE);
    gtk_window_set_titlebar(GTK_WINDOW(m_Window), m_Header);
    g_signal_connect(m_Window, "delete-event", G_CALLBACK(&GtkView::OnDelete), this);
    m_Fixed = gtk_fixed_new();
    gtk_widget_set_size_request(m_Fixed, width, height);
    gtk_container_add(GTK_CONTAINER(m_Window), m_Fixed);
    // Positions come from the control model, already in pixels, so the controls must exist before
    // the view is made. Refresh then fills the widgets before they are first shown.
    for (ControlState *c : ControlsOf(dialog)) AddWidget(*c);
    (void)dialogTemplate;
    Refresh();
    gtk_widget_show_all(m_Window);
    Settle();
  }

  ~GtkView() override {
    // Set before the window goes, so that a delete event handled during the last events does not
    // send another WM_CLOSE to the dialog.
    m_Closing = true;
    gtk_widget_destroy(m_Window);
    Settle();
  }

  void Refresh() override {
    // GTK emits the same signals for changes made by code as for those of the user. While this
    // flag is set the handlers return at once; without it, filling a combo box would count as a
    // choice, change the model and start another refresh.
    m_Syncing = true;
    gtk_header_bar_set_title(GTK_HEADER_BAR(m_Header), WindowText(m_Dialog).c_str());
    for (auto &[hwnd, widget] : m_Widgets) {
      ControlState *c = FindControl(hwnd);
      // The dialog may have destroyed the control since the view was built. Its widget is then
      // left as it was.
      if (!c) continue;
      gtk_widget_set_sensitive(widget, IsWindowEnabled(hwnd));
      const std::string text = WindowText(hwnd);
      switch (c->kind) {
        case ControlKind::Static: gtk_label_set_text(GTK_LABEL(widget), text.c_str()); break;
        case ControlKind::Link: gtk_label_set_markup(GTK_LABEL(widget), LinkMarkup(text).c_str()); break;
        case ControlKind::GroupBox: gtk_frame_set_label(GTK_FRAME(widget), text.empty() ? nullptr : text.c_str()); break;
        case ControlKind::PushButton: gtk_button_set_label(GTK_BUTTON(widget), text.c_str()); break;
        case ControlKind::CheckBox:
          gtk_button_set_label(GTK_BUTTON(widget), text.c_str());
          // The box is ticked for BST_CHECKED alone; any other check state shows as empty.
          gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(widget), c->check == BST_CHECKED);
          break;
        case ControlKind::ComboBox: {
          GtkComboBoxText *combo = GTK_COMBO_BOX_TEXT(widget);
          gtk_combo_box_text_remove_all(combo);
          for (const std::string &item : c->items) gtk_combo_box_text_append_text(combo, Utf8(item).c_str());
          // Set after the items, since emptying the list also drops the choice. A current of -1
          // shows no choice.
          gtk_combo_box_set_active(GTK_COMBO_BOX(combo), c->current);
          break;
        }
        case ControlKind::Trackbar: {
          GtkRange *range = GTK_RANGE(widget);
          // The upper end is kept at least one above the lower, so a range of 5 to 5 is shown as 5
          // to 6. The range has to be set before the position, because GTK clamps a value to the
          // range it has at that moment.
          gtk_range_set_range(range, c->rangeMin, std::max(c->rangeMin + 1, c->rangeMax));
          gtk_range_set_value(range, c->position);
          if (c->style & TBS_AUTOTICKS) {
            // Marks add up in GTK, so the old ones go before one is set for each position of the
            // range.
            gtk_scale_clear_marks(GTK_SCALE(widget));
            for (int v = c->rangeMin; v <= c->rangeMax; ++v)
              gtk_scale_add_mark(GTK_SCALE(widget), v, GTK_POS_TOP, nullptr);
          }
          break;
        }
        case ControlKind::ListView: {
          // The widget kept for a list view is the scrolled window; the tree is its only child.
          GtkTreeView *tree = GTK_TREE_VIEW(gtk_bin_get_child(GTK_BIN(widget)));
          GtkListStore *store = GTK_LIST_STORE(gtk_tree_view_get_model(tree));
          gtk_list_store_clear(store);
          GtkTreeSelection *selection = gtk_tree_view_get_selection(tree);
          // Rows are added at the end in item order, so a row's index is the item's index, which
          // OnSelection relies on. The selected list must have an entry for each item.
          for (size_t i = 0; i < c->items.size(); ++i) {
            GtkTreeIter iter;
            gtk_list_store_insert_with_values(store, &iter, -1, 0, Utf8(c->items[i]).c_str(), -1);
            if (c->selected[i]) gtk_tree_selection_select_iter(selection, &iter);
          }
          break;
        }
      }
    }
    m_Syncing = false;
  }

  void Iterate() override {
    // GTK wakes for its own events; the timeout lets the loop look at the thread's queue now and then.
    bool fired = false;
    // The flag lives on this call's stack, so a timer that has not fired must be removed before
    // returning, or it would later write to a dead variable. One that has fired has already
    // removed itself. The blocking iteration below thus waits about 20 ms at most when GTK has
    // nothing to do.
    const guint wake = g_timeout_add(
        20, [](gpointer data) -> gboolean {
          *static_cast<bool *>(data) = true;
          return G_SOURCE_REMOVE;
        },
        &fired);
    g_main_context_iteration(nullptr, TRUE);
    if (!fired) g_source_remove(wake);
  }

  bool SavePicture(const std::string &pngPath) override {
    // Pending layout and drawing are finished first, so that the sizes read below are the current
    // ones.
    Settle();
    const int width = gtk_widget_get_allocated_width(m_Window);
    const int height = gtk_widget_get_allocated_height(m_Window);
    if (width <= 0 || height <= 0) return false;
    cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t *cr = cairo_create(surface);
    // The surface starts out black, so white is painted first for places that the widgets leave
    // undrawn.
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    gtk_widget_draw(m_Window, cr);
    cairo_destroy(cr);
    const bool written = cairo_surface_write_to_png(surface, pngPath.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return written;
  }

private:
  void Settle() {
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
  }

  // Makes the widget for one control, connects its signal and notes which control it stands for.
  // Texts, items and values are left to Refresh, so the empty labels and the range of 0 to 1 given
  // here are only starting values.
  void AddWidget(ControlState &c) {
    GtkWidget *widget = nullptr;
    switch (c.kind) {
      case ControlKind::Static:
        widget = gtk_label_new("");
        // The low two bits of the style hold the alignment: left is 0, centre is 1 and right is 2,
        // which become 0.0, 0.5 and 1.0 for GTK.
        gtk_label_set_xalign(GTK_LABEL(widget), (c.style & 3) == SS_RIGHT ? 1.0f : (c.style & 3) == SS_CENTER ? 0.5f : 0.0f);
        gtk_label_set_yalign(GTK_LABEL(widget), 0.0f);
        break;
      case ControlKind::Link:
        widget = gtk_label_new("");
        gtk_label_set_xalign(GTK_LABEL(widget), 0.0f);
        g_signal_connect(widget, "activate-link", G_CALLBACK(&GtkView::OnLink), this);
        break;
      case ControlKind::GroupBox: widget = gtk_frame_new(nullptr); break;
      case ControlKind::PushButton:
        widget = gtk_button_new_with_label("");
        g_signal_connect(widget, "clicked", G_CALLBACK(&GtkView::OnClicked), this);
        break;
      case ControlKind::CheckBox:
        widget = gtk_check_button_new_with_label("");
        g_signal_connect(widget, "toggled", G_CALLBACK(&GtkView::OnClicked), this);
        break;
      case ControlKind::ComboBox:
        widget = gtk_combo_box_text_new();
        g_signal_connect(widget, "changed", G_CALLBACK(&GtkView::OnChanged), this);
        break;
      case ControlKind::Trackbar:
        widget = gtk_scale_new_with_range(GTK_ORIENTATION_HORIZONTAL, 0, 1, 1);
        gtk_scale_set_draw_value(GTK_SCALE(widget), FALSE);
        g_signal_connect(widget, "value-changed", G_CALLBACK(&GtkView::OnSlid), this);
        break;
      case ControlKind::ListView: {
        GtkListStore *store = gtk_list_store_new(1, G_TYPE_STRING);
        GtkWidget *tree = gtk_tree_view_new_with_model(GTK_TREE_MODEL(store));
        // The tree holds its own reference to the store, so this one is given up and the store
        // goes away with the tree.
        g_object_unref(store);
        gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(tree), FALSE);
        gtk_tree_view_append_column(GTK_TREE_VIEW(tree),
                                    gtk_tree_view_column_new_with_attributes("", gtk_cell_renderer_text_new(), "text", 0, nullptr));
        GtkTreeSelection *selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(tree));
        gtk_tree_selection_set_mode(selection, GTK_SELECTION_MULTIPLE);
        g_signal_connect(selection, "changed", G_CALLBACK(&GtkView::OnSelection), this);
        // The signal comes from the selection object and not from a widget, so that object needs
        // an entry of its own for ControlOf to find the list view.
        m_Owners[G_OBJECT(selection)] = c.hwnd;
        widget = gtk_scrolled_window_new(nullptr, nullptr);
        gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(widget), GTK_SHADOW_IN);
        gtk_container_add(GTK_CONTAINER(widget), tree);
        break;
      }
    }
    const int width = c.pixels.right - c.pixels.left;
    const int height = c.pixels.bottom - c.pixels.top;
    // A combo box's template height is that of its open list; the closed box is one line.
    gtk_widget_set_size_request(widget, width, c.kind == ControlKind::ComboBox ? std::min(height, 22) : height);
    gtk_fixed_put(GTK_FIXED(m_Fixed), widget, c.pixels.left, c.pixels.top);
    m_Widgets.emplace_back(c.hwnd, widget);
    m_Owners[G_OBJECT(widget)] = c.hwnd;
  }

  // Goes by the window handle instead of a stored ControlState pointer, as such a pointer is valid
  // only until the control is destroyed. A control that is gone gives null and the signal is
  // dropped.
  ControlState *ControlOf(gpointer object) {
    auto it = m_Owners.find(G_OBJECT(object));
    return it == m_Owners.end() ? nullptr : FindControl(it->second);
  }

  static void OnClicked(GtkWidget *widget, GtkView *self) {
    if (self->m_Syncing) return;
    if (ControlState *c = self->ControlOf(widget)) {
      // GTK has already flipped a check box by the time this runs. If the model refuses the click,
      // the refresh puts the widget back; after an accepted one, the hook set by
      // SetAfterUserAction does the refresh.
      if (!UserClick(*c)) self->Refresh();
    }
  }
  static void OnChanged(GtkWidget *widget, GtkView *self) {
    if (self->m_Syncing) return;
    const int index = gtk_combo_box_get_active(GTK_COMBO_BOX(widget));
    if (ControlState *c = self->ControlOf(widget)) {
      // A negative index means that no row is active, which is no choice of the user's. The widget
      // is then set back to the model, as it is after a refused choice.
      if (index < 0 || !UserChoose(*c, index)) self->Refresh();
    }
  }
  static void OnSlid(GtkWidget *widget, GtkView *self) {
    if (self->m_Syncing) return;
    // The scale gives fractions while it is dragged. Adding a half before cutting off rounds to
    // the nearest position: 6.4 gives 6 and 6.6 gives 7.
    const int position = static_cast<int>(gtk_range_get_value(GTK_RANGE(widget)) + 0.5);
    if (ControlState *c = self->ControlOf(widget)) UserSlide(*c, position);
  }
  static void OnSelection(GtkTreeSelection *selection, GtkView *self) {
    if (self->m_Syncing) return;
    ControlState *c = self->ControlOf(selection);
    if (!c) return;
    std::vector<int> items;
    GList *rows = gtk_tree_selection_get_selected_rows(selection, nullptr);
    // The list is flat, so the first index of a row's path is the item's number. The model gets
    // the whole new selection, not just the row that changed.
    for (GList *row = rows; row; row = row->next) items.push_back(gtk_tree_path_get_indices(static_cast<GtkTreePath *>(row->data))[0]);
    g_list_free_full(rows, reinterpret_cast<GDestroyNotify>(gtk_tree_path_free));
    UserSelect(*c, items);
  }
  static gboolean OnLink(GtkWidget *widget, gchar *, GtkView *self) {
    if (ControlState *c = self->ControlOf(widget)) UserLink(*c);
    // Tells GTK that the link is dealt with; otherwise it would try to open the target itself.
    return TRUE;
  }
  static gboolean OnDelete(GtkWidget *, GdkEvent *, GtkView *self) {
    if (!self->m_Closing) SendMessageA(self->m_Dialog, WM_CLOSE, 0, 0);
    return TRUE;  // the dialog decides; EndDialog takes the window away
  }

  HWND m_Dialog;
  GtkWidget *m_Window = nullptr;
  GtkWidget *m_Header = nullptr;
  GtkWidget *m_Fixed = nullptr;
  std::vector<std::pair<HWND, GtkWidget *>> m_Widgets;
  // Finds the control for the object that sent a signal. A list view has two entries, its scrolled
  // window and its selection.
  std::map<GObject *, HWND> m_Owners;
  bool m_Syncing = false;
  bool m_Closing = false;
};

}  // namespace

std::unique_ptr<View> View::Create(HWND dialog, const DialogTemplate &dialogTemplate, int width, int height) {
  if (!DisplayAvailable()) return nullptr;
  return std::make_unique<GtkView>(dialog, dialogTemplate, width, height);
}

// Shows the chooser in a loop of its own and returns when it is answered. Names are added to what
// the caller's list already holds, so it should come in empty. The owner window is not used.
bool ChooseFiles(HWND, bool multiple, std::string &folder, std::vector<std::string> &names) {
  if (!DisplayAvailable()) return false;
  GtkWidget *chooser = gtk_file_chooser_dialog_new("", nullptr, GTK_FILE_CHOOSER_ACTION_OPEN, "_Cancel",
                                                   GTK_RESPONSE_CANCEL, "_Open", GTK_RESPONSE_ACCEPT, nullptr);
  gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(chooser), multiple);
  bool chosen = false;
  if (gtk_dialog_run(GTK_DIALOG(chooser)) == GTK_RESPONSE_ACCEPT) {
    GSList *files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(chooser));
    for (GSList *f = files; f; f = f->next) {
      const std::string path = static_cast<char *>(f->data);
      const size_t slash = path.find_last_of('/');
      // The path "/home/a/b.txt" gives the folder "/home/a" and the name "b.txt". For "/b.txt" the
      // slash is at 0, and one character is kept so that the folder is "/" and not empty. With
      // several files, the folder of the last one stands for all.
      folder = slash == std::string::npos ? "" : path.substr(0, slash == 0 ? 1 : slash);
      names.push_back(slash == std::string::npos ? path : path.substr(slash + 1));
    }
    g_slist_free_full(files, g_free);
    chosen = !names.empty();
  }
  // Destroying only starts the removal; the pending events are handled afterwards so that the
  // chooser leaves the screen before the caller goes on.
  gtk_widget_destroy(chooser);
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
  return chosen;
}

}  // namespace fernmoor::dialog::detail
