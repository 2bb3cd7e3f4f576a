// Pop-up menus: the items kept per menu, and TrackPopupMenu handing them to the chooser that stands for the user.
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "fernmoor_user.h"
#include "windows.h"

namespace {

using fernmoor::platform::PopupMenuItem;

// Keeps menus as plain item lists in one process-wide table under a single lock, and lets a
// replaceable chooser function pick an item in the user's place. A menu is created, filled by
// AppendMenuA, adjusted through ChangeItem and then given by TrackPopupMenu to the chooser. The
// items shown are also kept apart from the menu, so LastPopupMenu still answers after DestroyMenu.
struct MenuTable {
  std::mutex lock;
  std::map<HMENU, std::vector<PopupMenuItem>> menus;
  UINT_PTR next = 0x7A0000;
  fernmoor::platform::PopupMenuChooser chooser;
  std::vector<PopupMenuItem> last;
};

MenuTable &Menus() {
  static MenuTable table;
  return table;
}

HMENU NewMenu() {
  MenuTable &table = Menus();
  std::lock_guard<std::mutex> guard(table.lock);
  const HMENU menu = reinterpret_cast<HMENU>(table.next += 0x10);
  // Indexing creates the empty list; without it AppendMenuA would not know the handle.
  table.menus[menu];
  return menu;
}

// The result points into the menu's own list, so it may be used only while the table's lock is
// held and no item is added.
PopupMenuItem *ItemOf(std::vector<PopupMenuItem> &items, UINT item, UINT flags) {
  // Positions count separators too, while a search by id passes over them, since they are all
  // stored with id 0.
  if (flags & MF_BYPOSITION) return item < items.size() ? &items[item] : nullptr;
  for (PopupMenuItem &entry : items)
    if (!(entry.flags & MF_SEPARATOR) && entry.id == item) return &entry;
  return nullptr;
}

}  // namespace

HMENU CreatePopupMenu() { return NewMenu(); }
HMENU CreateMenu() { return NewMenu(); }

BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR idNewItem, LPCSTR newItem) {
  MenuTable &table = Menus();
  std::lock_guard<std::mutex> guard(table.lock);
  auto it = table.menus.find(menu);
  if (it == table.menus.end()) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  PopupMenuItem item;
  item.flags = flags & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP);
  item.id = (flags & MF_SEPARATOR) ? 0 : static_cast<UINT>(idNewItem);
  if (!(flags & MF_SEPARATOR) && newItem) item.text = newItem;
  it->second.push_back(item);
  return TRUE;
}

// Changes one item's flags under the table's lock: the flags in `mask` become those of `value`; the item's
// previous flags of the mask, or -1 when there is no such menu or item.
static LONG ChangeItem(HMENU menu, UINT item, UINT how, UINT mask, UINT value) {
  MenuTable &table = Menus();
  std::lock_guard<std::mutex> guard(table.lock);
  auto it = table.menus.find(menu);
  PopupMenuItem *entry = it == table.menus.end() ? nullptr : ItemOf(it->second, item, how);
  if (!entry) return -1;
  const LONG previous = static_cast<LONG>(entry->flags & mask);
  // Bits outside the mask survive: a grey item given MF_CHECKED under the mask MF_CHECKED ends up
  // grey and checked, and the result is 0.
  entry->flags = (entry->flags & ~mask) | (value & mask);
  return previous;
}

DWORD CheckMenuItem(HMENU menu, UINT idCheckItem, UINT check) {
  // The same argument says how to find the item and what to set; the mask keeps MF_BYPOSITION out
  // of the stored flags. A missing item's -1 becomes 0xFFFFFFFF.
  return static_cast<DWORD>(ChangeItem(menu, idCheckItem, check, MF_CHECKED, check));
}

BOOL EnableMenuItem(HMENU menu, UINT idEnableItem, UINT enable) {
  return static_cast<BOOL>(ChangeItem(menu, idEnableItem, enable, MF_GRAYED | MF_DISABLED, enable));
}

int GetMenuItemCount(HMENU menu) {
  MenuTable &table = Menus();
  std::lock_guard<std::mutex> guard(table.lock);
  auto it = table.menus.find(menu);
  if (it == table.menus.end()) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return -1;
  }
  return static_cast<int>(it->second.size());
}

BOOL DestroyMenu(HMENU menu) {
  MenuTable &table = Menus();
  std::lock_guard<std::mutex> guard(table.lock);
  if (!table.menus.erase(menu)) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  return TRUE;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND hwnd, const RECT *) {
  std::vector<PopupMenuItem> items;
  fernmoor::platform::PopupMenuChooser chooser;
  {
    MenuTable &table = Menus();
    std::lock_guard<std::mutex> guard(table.lock);
    auto it = table.menus.find(menu);
    if (it == table.menus.end()) {
      SetLastError(ERROR_INVALID_MENU_HANDLE);
      return FALSE;
    }
    items = it->second;
    // Stored before the chooser runs, so LastPopupMenu called from inside it already gives this
    // menu.
    table.last = items;
    chooser = table.chooser;
  }
  // Runs without the table's lock, so the chooser may itself call menu functions. With no chooser
  // set, the menu counts as dismissed.
  UINT chosen = chooser ? chooser(items, POINT{x, y}) : 0;
  // Only an item that can be chosen is: separators, grey and disabled items dismiss the menu.
  bool choosable = false;
  for (const PopupMenuItem &item : items)
    if (chosen != 0 && item.id == chosen && !(item.flags & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED | MF_POPUP)))
      choosable = true;
  if (!choosable) chosen = 0;
  // With TPM_RETURNCMD the caller gets the chosen id itself, or 0, and no WM_COMMAND is posted.
  if (flags & TPM_RETURNCMD) return static_cast<BOOL>(chosen);
  if (chosen != 0 && !(flags & TPM_NONOTIFY)) PostMessageA(hwnd, WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
  return chosen != 0 ? TRUE : FALSE;
}

namespace fernmoor::platform {

void SetPopupMenuChooser(PopupMenuChooser chooser) {
  MenuTable &table = Menus();
  std::lock_guard<std::mutex> guard(table.lock);
  table.chooser = std::move(chooser);
}

std::vector<PopupMenuItem> LastPopupMenu() {
  MenuTable &table = Menus();
  std::lock_guard<std::mutex> guard(table.lock);
  return table.last;
}

}  // namespace fernmoor::platform
