#pragma once
// A set of lambdas as one visitor: std::visit(Overloaded{[](A&) {…}, [](B&) {…}}, v).

namespace tavrendol::base {

template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};

// Spelled out for compilers without aggregate deduction (clang 16, the fuzz build).
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

}  // namespace tavrendol::base
