#include "host/core/JsonText.h"

#include <cmath>
#include <cstdio>

#include "host/core/MessageText.h"

namespace {

void AppendEscape(std::string& out, std::uint32_t unit) {
  char escape[8];
  std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(unit));
  out += escape;
}

}  // namespace

std::string JsonString(std::u16string_view text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size();) {
    const std::uint32_t codePoint = NextCodePoint(text, i);
    switch (codePoint) {
      case U'"': out += "\\\""; continue;
      case U'\\': out += "\\\\"; continue;
      case U'\b': out += "\\b"; continue;
      case U'\f': out += "\\f"; continue;
      case U'\n': out += "\\n"; continue;
      case U'\r': out += "\\r"; continue;
      case U'\t': out += "\\t"; continue;
      default: break;
    }
    if (codePoint < 0x20 || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
      AppendEscape(out, codePoint);
    } else {
      AppendUtf8(out, codePoint);
    }
  }
  out += '"';
  return out;
}

std::string JsonToken(std::string_view token) {
  std::string out = "\"";
  out += token;
  return out + '"';
}

std::string JsonStrings(const std::vector<std::u16string>& texts, int depth) {
  if (texts.empty()) return "[]";
  const std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
  std::string text = "[";
  for (std::size_t i = 0; i < texts.size(); ++i)
    text += (i ? ",\n" : "\n") + indent + "  " + JsonString(texts[i]);
  return text + "\n" + indent + "]";
}

std::string JsonNumber(double value) {
  if (!std::isfinite(value)) return "null";
  char text[64];
  std::snprintf(text, sizeof text, "%.6f", value);
  return text;
}
std::string JsonNumber(std::uint64_t value) { return std::to_string(value); }
std::string JsonNumber(int value) { return std::to_string(value); }
std::string JsonBool(bool value) { return value ? "true" : "false"; }

JsonObject::JsonObject(int depth) : indent(static_cast<std::size_t>(depth) * 2, ' ') {}

void JsonObject::Add(std::string_view name, const std::string& value) {
  text += empty ? "\n" : ",\n";
  text += indent + "  \"";
  text += name;
  text += "\": " + value;
  empty = false;
}

std::string JsonObject::Close() const { return empty ? "{}" : text + "\n" + indent + "}"; }
