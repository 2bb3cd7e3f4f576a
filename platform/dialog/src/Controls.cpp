/*
 * Keeps the state of a dialog's controls in a table keyed by window handle and answers the Windows
 * control messages from it. CreatingProc adds an entry when a window is created and hands the
 * window over to ControlProc, which routes later messages by kind and drops the entry when the
 * window goes. The User functions change the same state as a user's action would, tell the dialog
 * where that kind of control does so, then run the refresh callback. RegisterControlClasses has to
 * run before the controls are created, because the classes it registers bring in CreatingProc.
 */
#include "Controls.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

#include "commctrl.h"

namespace fernmoor::dialog::detail {

namespace {

// Owns the states. A pointer handed out by FindControl is good only until its window gets
// WM_NCDESTROY.
std::map<HWND, std::unique_ptr<ControlState>> &Table() {
  static std::map<HWND, std::unique_ptr<ControlState>> table;
  return table;
}

// Empty until SetAfterUserAction fills it, and Refresh does nothing while it is empty.
std::function<void(HWND)> &AfterUserAction() {
  static std::function<void(HWND)> refresh;
  return refresh;
}

void Refresh(HWND dialog) {
  if (AfterUserAction()) AfterUserAction()(dialog);
}

// Cuts the text to fit and ends it with a zero: "abcdef" with capacity 4 becomes "abc" and returns
// 3. Without a buffer or capacity nothing is written and the result is 0.
int CopyText(const std::string &text, LPSTR out, int capacity) {
  if (!out || capacity <= 0) return 0;
  const int n = std::min<int>(static_cast<int>(text.size()), capacity - 1);
  std::memcpy(out, text.data(), static_cast<size_t>(n));
  out[n] = '\0';
  return n;
}

// Sends WM_COMMAND with the id in the low word and the code in the high word. The dialog's handler
// runs before this returns and may destroy the control, so callers copy what they need from the
// state beforehand.
void Notify(ControlState &c, WORD code) {
  SendMessageA(c.dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(c.id), code), reinterpret_cast<LPARAM>(c.hwnd));
}

LRESULT ButtonMessage(ControlState &c, UINT message, WPARAM wParam) {
  switch (message) {
    case BM_GETCHECK: return c.check;
    case BM_SETCHECK: c.check = static_cast<int>(wParam) == BST_CHECKED ? BST_CHECKED : BST_UNCHECKED; return 0;
    // Takes the same path as a real click, so a disabled button ignores it and an auto check box
    // toggles. BM_SETCHECK, by contrast, changes the mark without telling the dialog.
    case BM_CLICK: UserClick(c); return 0;
    default: return 0;
  }
}

LRESULT ComboMessage(ControlState &c, UINT message, WPARAM wParam, LPARAM lParam) {
  const int count = static_cast<int>(c.items.size());
  const int index = static_cast<int>(wParam);
  switch (message) {
    case CB_ADDSTRING:
      c.items.emplace_back(lParam ? reinterpret_cast<const char *>(lParam) : "");
      // itemData runs parallel to items, so both grow and are cleared together.
      c.itemData.push_back(0);
      // The count was taken before the item was added, so it is the new item's index: 0 for the
      // first.
      return count;
    case CB_RESETCONTENT: c.items.clear(); c.itemData.clear(); c.current = -1; return TRUE;
    case CB_GETCOUNT: return count;
    case CB_GETCURSEL: return c.current;
    // Any index out of range, -1 included, clears the selection and returns CB_ERR. No
    // notification is sent; that happens only in UserChoose.
    case CB_SETCURSEL:
      if (index < 0 || index >= count) {
        c.current = -1;
        return CB_ERR;
      }
      c.current = index;
      return index;
    case CB_GETITEMDATA: return index >= 0 && index < count ? c.itemData[static_cast<size_t>(index)] : CB_ERR;
    case CB_SETITEMDATA:
      if (index < 0 || index >= count) return CB_ERR;
      c.itemData[static_cast<size_t>(index)] = lParam;
      return TRUE;
    case CB_GETLBTEXTLEN: return index >= 0 && index < count ? static_cast<LRESULT>(c.items[static_cast<size_t>(index)].size()) : CB_ERR;
    case CB_GETLBTEXT: {
      if (index < 0 || index >= count || !lParam) return CB_ERR;
      const std::string &text = c.items[static_cast<size_t>(index)];
      // Copies the whole text and its zero with no limit, so the caller's buffer must hold the
      // CB_GETLBTEXTLEN result plus one.
      std::memcpy(reinterpret_cast<char *>(lParam), text.c_str(), text.size() + 1);
      return static_cast<LRESULT>(text.size());
    }
    default: return 0;
  }
}

LRESULT TrackbarMessage(ControlState &c, UINT message, WPARAM, LPARAM lParam) {
  // Keeps the position inside the range after each change. The ends are set one at a time, so the
  // minimum can be above the maximum for a while: with 50 and 10 the upper limit becomes 50 and
  // the position 50, where std::clamp would otherwise be given limits in the wrong order.
  const auto clamp = [&c] { c.position = std::clamp(c.position, c.rangeMin, std::max(c.rangeMin, c.rangeMax)); };
  switch (message) {
    case TBM_GETPOS: return c.position;
    case TBM_GETRANGEMIN: return c.rangeMin;
    case TBM_GETRANGEMAX: return c.rangeMax;
    case TBM_SETPOS: c.position = static_cast<int>(lParam); clamp(); return 0;
    case TBM_SETRANGE:
      // Each half is read as a signed 16-bit number, so 0xFFF6 means -10. Wider ranges need
      // TBM_SETRANGEMIN and TBM_SETRANGEMAX.
      c.rangeMin = static_cast<short>(LOWORD(lParam));
      c.rangeMax = static_cast<short>(HIWORD(lParam));
      clamp();
      return 0;
    case TBM_SETRANGEMIN: c.rangeMin = static_cast<int>(lParam); clamp(); return 0;
    case TBM_SETRANGEMAX: c.rangeMax = static_cast<int>(lParam); clamp(); return 0;
    default: return 0;
  }
}

LRESULT ListViewMessage(ControlState &c, UINT message, WPARAM wParam, LPARAM lParam) {
  const int count = static_cast<int>(c.items.size());
  const int index = static_cast<int>(wParam);
  switch (message) {
    case LVM_GETSTRINGWIDTHA: return lParam ? TextWidth(reinterpret_cast<const char *>(lParam)) : 0;
    case LVM_INSERTCOLUMNA: {
      const auto *column = reinterpret_cast<const LVCOLUMNA *>(lParam);
      if (!column) return -1;
      if (column->mask & LVCF_WIDTH) c.columnWidth = column->cx;
      // The list has a single column, so its index is 0 whatever was asked for.
      return 0;
    }
    case LVM_GETCOLUMNWIDTH: return c.columnWidth;
    case LVM_GETITEMCOUNT: return count;
    case LVM_GETSELECTEDCOUNT: return std::count(c.selected.begin(), c.selected.end(), true);
    case LVM_INSERTITEMA: {
      const auto *item = reinterpret_cast<const LVITEMA *>(lParam);
      if (!item || item->iItem < 0) return -1;
      // A position past the end appends: 10 in a list of 3 items becomes 3, and that is the index
      // returned.
      const int at = std::min(item->iItem, count);
      const std::string text = (item->mask & LVIF_TEXT) && item->pszText ? item->pszText : "";
      c.items.insert(c.items.begin() + at, text);
      // selected runs parallel to items and must be changed at the same place. The new item starts
      // selected only if the state is marked valid and both state and stateMask have the selected
      // bit.
      c.selected.insert(c.selected.begin() + at, (item->mask & LVIF_STATE) && (item->state & item->stateMask & LVIS_SELECTED));
      return at;
    }
    case LVM_DELETEITEM:
      if (index < 0 || index >= count) return FALSE;
      c.items.erase(c.items.begin() + index);
      c.selected.erase(c.selected.begin() + index);
      return TRUE;
    case LVM_DELETEALLITEMS: c.items.clear(); c.selected.clear(); return TRUE;
    case LVM_GETITEMA: {
      auto *item = reinterpret_cast<LVITEMA *>(lParam);
      if (!item || item->iItem < 0 || item->iItem >= count) return FALSE;
      // Only the fields named in the mask are filled in; the others keep what the caller put
      // there.
      if (item->mask & LVIF_STATE)
        item->state = (c.selected[static_cast<size_t>(item->iItem)] ? LVIS_SELECTED : 0u) & item->stateMask;
      if (item->mask & LVIF_TEXT) CopyText(c.items[static_cast<size_t>(item->iItem)], item->pszText, item->cchTextMax);
      return TRUE;
    }
    case LVM_GETITEMTEXTA: {
      auto *item = reinterpret_cast<LVITEMA *>(lParam);
      if (!item || index < 0 || index >= count) return 0;
      return CopyText(c.items[static_cast<size_t>(index)], item->pszText, item->cchTextMax);
    }
    case LVM_GETITEMSTATE:
      return index >= 0 && index < count && c.selected[static_cast<size_t>(index)] ? (LVIS_SELECTED & lParam) : 0;
    case LVM_SETITEMSTATE: {
      const auto *item = reinterpret_cast<const LVITEMA *>(lParam);
      if (!item || index >= count) return FALSE;
      // Selection is the only state kept, so a request for other bits, such as focus, succeeds
      // without changing anything.
      if (!(item->stateMask & LVIS_SELECTED)) return TRUE;
      const bool on = (item->state & LVIS_SELECTED) != 0;
      // A negative index means every item, which lets a caller select or clear the whole list with
      // one message.
      if (index < 0)
        std::fill(c.selected.begin(), c.selected.end(), on);
      else
        c.selected[static_cast<size_t>(index)] = on;
      return TRUE;
    }
    default: return 0;
  }
}

LRESULT CALLBACK ControlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) return TRUE;
  // Handled before the lookup, as this is where the state ends; messages that come later find no
  // entry and go to DefWindowProcA.
  if (message == WM_NCDESTROY) {
    Table().erase(hwnd);
    return 0;
  }
  ControlState *c = FindControl(hwnd);
  if (!c) return DefWindowProcA(hwnd, message, wParam, lParam);
  switch (c->kind) {
    case ControlKind::PushButton:
    case ControlKind::CheckBox: return ButtonMessage(*c, message, wParam);
    case ControlKind::ComboBox: return ComboMessage(*c, message, wParam, lParam);
    case ControlKind::Trackbar: return TrackbarMessage(*c, message, wParam, lParam);
    case ControlKind::ListView: return ListViewMessage(*c, message, wParam, lParam);
    // Static texts, group boxes and links keep no state that a message could ask for.
    default: return 0;
  }
}

// The procedure each control class starts with. WM_NCCREATE is where the state is made, as it
// carries the creation data; messages that come before it get the default handling.
LRESULT CALLBACK CreatingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto *cs = reinterpret_cast<const CREATESTRUCTA *>(lParam);
    auto state = std::make_unique<ControlState>();
    state->hwnd = hwnd;
    state->dialog = cs->hwndParent;
    // For a child window the menu field carries the control's id.
    state->id = static_cast<int>(reinterpret_cast<LONG_PTR>(cs->hMenu));
    state->style = static_cast<DWORD>(cs->style);
    state->kind = KindOf(cs->lpszClass ? cs->lpszClass : "", state->style);
    state->pixels = RECT{cs->x, cs->y, cs->x + cs->cx, cs->y + cs->cy};
    Table()[hwnd] = std::move(state);
    // From here on messages go to ControlProc, which finds the entry stored just above.
    SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ControlProc));
    return TRUE;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace

// Class names are compared in lower case because Windows ignores their case. A button's kind
// depends on the type bits of its style, and an unknown class counts as Static.
ControlKind KindOf(const std::string &className, DWORD style) {
  std::string name = className;
  for (char &ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  if (name == "button") {
    switch (style & BS_TYPEMASK) {
      case BS_CHECKBOX:
      case BS_AUTOCHECKBOX: return ControlKind::CheckBox;
      case BS_GROUPBOX: return ControlKind::GroupBox;
      default: return ControlKind::PushButton;
    }
  }
  if (name == "combobox") return ControlKind::ComboBox;
  if (name == "msctls_trackbar32") return ControlKind::Trackbar;
  if (name == "syslistview32") return ControlKind::ListView;
  if (name == "syslink") return ControlKind::Link;
  return ControlKind::Static;
}

void RegisterControlClasses() {
  // Dialogs may ask for this again and again; the classes are registered on the first call only.
  static std::once_flag once;
  std::call_once(once, [] {
    for (const char *name : {"BUTTON", "STATIC", "COMBOBOX", "msctls_trackbar32", "SysListView32", "SysLink"}) {
      WNDCLASSA wc{};
      wc.lpfnWndProc = &CreatingProc;
      wc.lpszClassName = name;
      RegisterClassA(&wc);
    }
  });
}

ControlState *FindControl(HWND control) {
  auto it = Table().find(control);
  return it == Table().end() ? nullptr : it->second.get();
}

ControlState *FindControl(HWND dialog, int id) {
  HWND control = GetDlgItem(dialog, id);
  return control ? FindControl(control) : nullptr;
}

// Follows the order of the child windows and leaves out children that have no state here.
std::vector<ControlState *> ControlsOf(HWND dialog) {
  std::vector<ControlState *> out;
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    if (ControlState *c = FindControl(child)) out.push_back(c);
  return out;
}

bool UserClick(ControlState &c) {
  if (!IsWindowEnabled(c.hwnd)) return false;
  if (c.kind == ControlKind::CheckBox) {
    // The mark changes before the dialog is told, so its handler already reads the new value. A
    // plain BS_CHECKBOX isn't toggled; its dialog has to set the mark itself.
    if ((c.style & BS_TYPEMASK) == BS_AUTOCHECKBOX) c.check = c.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
  } else if (c.kind != ControlKind::PushButton) {
    return false;
  }
  // Copied because the handler may close the dialog and free c with it.
  const HWND dialog = c.dialog;
  Notify(c, BN_CLICKED);
  Refresh(dialog);
  return true;
}

bool UserChoose(ControlState &c, int index) {
  if (c.kind != ControlKind::ComboBox || !IsWindowEnabled(c.hwnd)) return false;
  if (index < 0 || index >= static_cast<int>(c.items.size())) return false;
  c.current = index;
  const HWND dialog = c.dialog;
  Notify(c, CBN_SELCHANGE);
  if (FindControl(dialog, c.id) == &c) Notify(c, CBN_SELENDOK);
  Refresh(dialog);
  return true;
}

bool UserSlide(ControlState &c, int position) {
  if (c.kind != ControlKind::Trackbar || !IsWindowEnabled(c.hwnd)) return false;
  // Stored before the message goes out, so a handler that sends TBM_GETPOS gets the new position.
  // With a range of 0 to 100, a drag to 120 ends at 100.
  c.position = std::clamp(position, c.rangeMin, std::max(c.rangeMin, c.rangeMax));
  const HWND dialog = c.dialog;
  SendMessageA(dialog, WM_HSCROLL, MAKEWPARAM(TB_THUMBTRACK, static_cast<WORD>(c.position)),
               reinterpret_cast<LPARAM>(c.hwnd));
  Refresh(dialog);
  return true;
}

bool UserSelect(ControlState &c, const std::vector<int> &items) {
  if (c.kind != ControlKind::ListView || !IsWindowEnabled(c.hwnd)) return false;
  std::fill(c.selected.begin(), c.selected.end(), false);
  for (int i : items) {
    if (i < 0 || i >= static_cast<int>(c.selected.size())) return false;
    c.selected[static_cast<size_t>(i)] = true;
  }
  Refresh(c.dialog);
  return true;
}

bool UserLink(ControlState &c) {
  if (c.kind != ControlKind::Link || !IsWindowEnabled(c.hwnd)) return false;
  const HWND dialog = c.dialog;
  // Lives on this stack frame, which is enough because SendMessageA returns only after the handler
  // has finished with it.
  NMHDR header{c.hwnd, static_cast<UINT_PTR>(c.id), NM_CLICK};
  SendMessageA(dialog, WM_NOTIFY, static_cast<WPARAM>(c.id), reinterpret_cast<LPARAM>(&header));
  Refresh(dialog);
  return true;
}

void SetAfterUserAction(std::function<void(HWND dialog)> refresh) { AfterUserAction() = std::move(refresh); }

// A fixed estimate of 6 pixels a byte, with no font involved: "Volume" gives 36.
int TextWidth(const std::string &text) { return static_cast<int>(text.size()) * 6; }

}  // namespace fernmoor::dialog::detail
