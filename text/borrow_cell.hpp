#pragma once
// A value shared by the methods of one object that must never be read while
// it is being changed. Nested use is a programming error caught at run time:
// borrowing while a mutable borrow is live, or borrowing mutably while any
// borrow is live, is fatal.

#include <cstddef>
#include <utility>

#include "base/fatal.hpp"

namespace tavrendol::text {

template <class T>
class BorrowCell {
 public:
  BorrowCell() = default;
  explicit BorrowCell(T value) : value_(std::move(value)) {}

  BorrowCell(BorrowCell&& other) noexcept : value_(std::move(other.value_)) {}
  BorrowCell& operator=(BorrowCell&& other) noexcept {
    if (borrows_ != 0) base::fatal("already borrowed");
    value_ = std::move(other.value_);
    return *this;
  }
  BorrowCell(const BorrowCell&) = delete;
  BorrowCell& operator=(const BorrowCell&) = delete;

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

 private:
  static constexpr std::ptrdiff_t MUTABLY = -1;
  T value_{};
  // Live shared borrows, or MUTABLY while the one mutable borrow lives.
  mutable std::ptrdiff_t borrows_ = 0;
};

}  // namespace tavrendol::text
