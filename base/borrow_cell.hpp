#pragma once
// A value that the methods of one single-threaded object share, and that must
// never be read while it is being changed. Borrows are scoped guards: any
// number of shared ones, or exactly one mutable one. A nested borrow that
// breaks this means the caller's bookkeeping is broken, and going on would
// corrupt what the value holds, so it is fatal ("already borrowed" when a
// mutable borrow meets a live borrow, "already mutably borrowed" when a read
// meets the live mutable borrow).

#include <cstddef>
#include <utility>

#include "base/fatal.hpp"

namespace tavrendol::base {

template <class T>
class BorrowCell {
 public:
  BorrowCell() = default;
  explicit BorrowCell(T value) : value_(std::move(value)) {}
  BorrowCell(const BorrowCell&) = delete;
  BorrowCell& operator=(const BorrowCell&) = delete;
  // Moving takes the value along (the owner moves, never during a borrow).
  BorrowCell(BorrowCell&& other) noexcept : value_(std::move(other.value_)) {}
  BorrowCell& operator=(BorrowCell&& other) noexcept {
    if (borrows_ != 0) base::fatal("already borrowed");
    value_ = std::move(other.value_);
    return *this;
  }

  // A shared borrow: reads only.
  class Ref {
   public:
    const T& operator*() const noexcept { return cell_->value_; }
    const T* operator->() const noexcept { return &cell_->value_; }
    ~Ref() { --cell_->borrows_; }
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

   private:
    friend class BorrowCell;
    explicit Ref(const BorrowCell* cell) noexcept : cell_(cell) { ++cell_->borrows_; }
    const BorrowCell* cell_;
  };

  // The one mutable borrow.
  class RefMut {
   public:
    T& operator*() const noexcept { return cell_->value_; }
    T* operator->() const noexcept { return &cell_->value_; }
    ~RefMut() { cell_->borrows_ = 0; }
    RefMut(const RefMut&) = delete;
    RefMut& operator=(const RefMut&) = delete;

   private:
    friend class BorrowCell;
    explicit RefMut(BorrowCell* cell) noexcept : cell_(cell) { cell_->borrows_ = MUTABLY; }
    BorrowCell* cell_;
  };

  Ref borrow() const {
    if (borrows_ == MUTABLY) base::fatal("already mutably borrowed");
    return Ref(this);
  }
  RefMut borrow_mut() {
    if (borrows_ != 0) base::fatal("already borrowed");
    return RefMut(this);
  }

  // A look at the value between mutable borrows.
  const T& get() const {
    if (borrows_ == MUTABLY) base::fatal("already mutably borrowed");
    return value_;
  }
  bool is_borrowed() const noexcept { return borrows_ != 0; }

  // The value, taken out (a default one left behind); fatal while borrowed.
  T take() {
    RefMut guard = borrow_mut();
    return std::exchange(value_, T{});
  }

 private:
  static constexpr std::ptrdiff_t MUTABLY = -1;
  T value_{};
  // Live shared borrows, or MUTABLY while the one mutable borrow lives.
  mutable std::ptrdiff_t borrows_ = 0;
};

}  // namespace tavrendol::base
