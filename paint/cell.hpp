#pragma once
// A value that drawing code borrows mutably one caller at a time. Drawing is
// single-threaded and never nests these borrows; a nested one means the
// caller's bookkeeping is broken, and going on would corrupt the frame.

#include <utility>

#include "base/fatal.hpp"

namespace tavrendol::paint::cell {

template <class T>
class Cell {
 public:
  class Borrow {
   public:
    explicit Borrow(Cell& cell) noexcept : cell_(cell) {
      if (cell_.borrowed_) base::fatal("already borrowed");
      cell_.borrowed_ = true;
    }
    Borrow(const Borrow&) = delete;
    Borrow& operator=(const Borrow&) = delete;
    ~Borrow() { cell_.borrowed_ = false; }
    T& operator*() const noexcept { return cell_.value_; }
    T* operator->() const noexcept { return &cell_.value_; }

   private:
    Cell& cell_;
  };

  Cell() = default;
  explicit Cell(T value) : value_(std::move(value)) {}
  Cell(const Cell&) = delete;
  Cell& operator=(const Cell&) = delete;

  Borrow borrow_mut() noexcept { return Borrow(*this); }
  // A look at the value between borrows; fatal during one.
  const T& get() const noexcept {
    if (borrowed_) base::fatal("already mutably borrowed");
    return value_;
  }
  bool is_borrowed() const noexcept { return borrowed_; }

  // The value, taken out; fatal while borrowed.
  T take() {
    Borrow guard(*this);
    return std::exchange(value_, T{});
  }

 private:
  T value_{};
  bool borrowed_ = false;
};

}  // namespace tavrendol::paint::cell
