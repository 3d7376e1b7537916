#pragma once
// The borrow guard of drawing code's shared state (the easing, the recorded
// operations, the images of a frame), under the name drawing code uses.

#include "base/borrow_cell.hpp"

namespace tavrendol::paint {

template <class T>
using Cell = base::BorrowCell<T>;

}  // namespace tavrendol::paint
