/*
 * Turns a key code into its display name: a linear search of a constant table first, then rules by
 * range for the codes the table does not hold.
 */
#include "host/key_names.h"

#include <string_view>

#include "platform/host_keys.h"

namespace host {
namespace {

// The name views a string literal, so the table owns no text.
struct CodeName {
  std::int16_t code;
  std::string_view name;
};

// Keys that share a code carry both names.
constexpr CodeName kNames[] = {
    {pc::hk::kEsc, "ESC"},         {pc::hk::kEnter, "ENTER"},       {pc::hk::kTab, "TAB"},
    {pc::hk::kBackspace, "BS/LEFT"}, {pc::hk::kRight, "RIGHT"},     {pc::hk::kUp, "UP"},
    {pc::hk::kDown, "DOWN"},       {pc::hk::kHome, "HOME"},         {pc::hk::kEnd, "END"},
    {pc::hk::kPgUp, "PGUP"},       {pc::hk::kPgDn, "PGDN"},         {pc::hk::kF9, "F9/INS"},
    {pc::hk::kF10, "F10/DEL"},     {pc::hk::kF1, "F1"},             {pc::hk::kF2, "F2"},
    {pc::hk::kF3, "F3"},           {pc::hk::kF4, "F4"},             {pc::hk::kF5, "F5"},
    {pc::hk::kF6, "F6"},           {pc::hk::kF7, "F7"},             {pc::hk::kExit, "EXIT"},
    {pc::hk::kShiftTab, "SHIFT-TAB"}, {pc::hk::kAltF3, "ALT-F3"},   {pc::hk::kAltF4, "ALT-F4"},
    {pc::hk::kAltF5, "ALT-F5"},    {pc::hk::kAltF6, "ALT-F6"},      {pc::hk::kAltF7, "ALT-F7"},
    {pc::hk::kAltF9, "ALT-F9"},    {pc::hk::kAltF10, "ALT-F10"},    {pc::hk::kCtrlEnd, "CTRL-END"},
};

}  // namespace

std::string key_name(int code) {
  for (const CodeName& k : kNames)
    if (k.code == code) return std::string(k.name);
  // This must follow the table search, or a listed code of 32 or more would come out as a blank.
  if (code >= 32) return " ";
  if (code == 0) return "";
  // Only codes below 32 are left for valid input: 1 gives CTRL-A and 26 gives CTRL-Z.
  return std::string("CTRL-") + static_cast<char>('A' + code - 1);
}

}  // namespace host
