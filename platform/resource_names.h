// resource_names.h: the constant names (styles, virtual keys, button ids)
// that resource scripts may write instead of numbers.
#pragma once

#include <optional>
#include <string_view>

namespace platform {

std::optional<long long> LookUpResourceName(std::string_view name);

} // namespace platform
