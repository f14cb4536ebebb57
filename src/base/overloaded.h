#pragma once
// One visitor from several lambdas, for std::visit over a variant.

namespace vantrel {

template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};

}  // namespace vantrel
