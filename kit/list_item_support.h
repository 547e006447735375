#pragma once
// What every kind of list row shares: the selection and hot state, the
// reaction to mouse and keys, and the row background. Used by the row
// classes only.

#include "kit/container_ui.h"
#include "kit/list_ui.h"

namespace DuiLib {

struct ListItemState {
  int index = -1;
  IListOwnerUI* owner = nullptr;
  CControlUI* owner_control = nullptr;
  bool selected = false;
  bool hot = false;
};

// Handles the events a row reacts to; false for the others.
bool HandleListItemEvent(CControlUI* row, IListItemUI* item, ListItemState& state, TEventUI& event);
// Selects or deselects a row, telling its owner.
bool SelectListItem(CControlUI* row, ListItemState& state, bool select);
// Paints the row background for its state with the owner's colours.
void PaintListItemBk(cairo_t* cr, CControlUI* row, const ListItemState& state);
// The text colour of a row in its state.
DWORD ListItemTextColor(CControlUI* row, const ListItemState& state);

// Gives the rows of `rows` from `from` on their positions as indexes.
void ReindexListItems(const IContainerUI& rows, int from);
// Moves the selection of `rows` from cur_sel to index (deselecting the old
// row, selecting the new one); false, with nothing selected, when index
// names no selectable row.
bool MoveListSelection(const IContainerUI& rows, int& cur_sel, int index);
// Keeps a selection index in step after a row was inserted or removed at index.
void ShiftSelectionAfterInsert(int& cur_sel, int index);
void ShiftSelectionAfterRemove(int& cur_sel, int index);

}  // namespace DuiLib
