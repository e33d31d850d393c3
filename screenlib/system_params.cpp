/*
 * Looks a name up in the host's parameter text, which is searched in place through a bounded view;
 * only the value found is copied out. An unreadable or empty text acts like one without the name.
 */
#include "screenlib/system_params.h"

#include <cstring>
#include <string>
#include <string_view>

#include "platform/host_objects.h"
#include "platform/image.h"
#include "runtime/module.h"

namespace sl {
namespace {

// The host's parameter text, bounded by its buffer and the image.
std::string_view parameter_text() {
  const long n = pc::image_strnlen(rt::host.system_parameters, pc::kSystemParametersSize - 1);
  if (n <= 0) return {};
  const std::uint8_t* p = pc::image_far(rt::host.system_parameters, 0, static_cast<std::uint32_t>(n));
  if (!p) return {};
  return {reinterpret_cast<const char*>(p), static_cast<std::size_t>(n)};
}

}  // namespace

int system_parameter_get(const char* name, char* value, std::size_t cap) {
  if (value && cap > 0) value[0] = 0;
  if (!name) return 0;
  const std::string key = std::string(name) + '=';
  const std::string_view text = parameter_text();
  const std::size_t at = text.find(key);
  if (at == std::string_view::npos) return 0;
  std::string_view rest = text.substr(at + key.size());
  // On a last line without '\n' find gives npos, and substr then keeps everything to the end.
  rest = rest.substr(0, rest.find('\n'));
  if (value && cap > 0) {
    // One byte stays free for the NUL: with cap 4, D:\WORK becomes D:\.
    const std::size_t n = rest.size() < cap - 1 ? rest.size() : cap - 1;
    std::memcpy(value, rest.data(), n);
    value[n] = 0;
  }
  return 1;
}

}  // namespace sl
