#pragma once
// A set of lambdas as one visitor: std::visit(Overloaded{[](A&) {…}, [](B&) {…}}, v).

namespace tavrendol::base {

template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};

}  // namespace tavrendol::base
