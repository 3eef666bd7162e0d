// The host's JSON, in UTF-8: string literals and numbers, and objects
// written one member to a line, for the summaries of export, bench and
// check.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A JSON string literal, quotes included, of UTF-16 text, in UTF-8. The
// quote, the backslash and the control characters are escaped. A surrogate
// without its partner (Windows file names may hold one) cannot be UTF-8, so
// it is written as a \u escape rather than dropped or replaced: the name a
// script reads is then the name on disk.
std::string JsonString(std::u16string_view text);

// A fixed token for scripts ("disk_full"), quoted: ASCII letters, digits
// and underscores only, so that it needs no escaping.
std::string JsonToken(std::string_view token);

// An array of string literals, one to a line, indented for an object at
// depth `depth`.
std::string JsonStrings(const std::vector<std::u16string>& texts, int depth);

// Plain JSON values. The figures written are finite (durations and byte
// counts); a number that is not has no JSON form, and is given as null.
std::string JsonNumber(double value);  // six decimals
std::string JsonNumber(std::uint64_t value);
std::string JsonNumber(int value);
std::string JsonBool(bool value);

// An object written one member to a line, in the order they are added;
// `depth` is how deep it is nested, for the indentation.
struct JsonObject {
  std::string indent;
  std::string text = "{";
  bool empty = true;

  explicit JsonObject(int depth);
  void Add(std::string_view name, const std::string& value);
  std::string Close() const;
};
