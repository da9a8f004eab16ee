// Array text of the stored settings: "|"-joined numbers and booleans, separator-joined strings.
#include "shell/stored_array_codec.h"

#include <charconv>
#include <cstdlib>
#include <functional>

#include "engine/core/log.h"
#include "engine/store/store.h"

namespace shell {
namespace {

// Converts vectors to one joined text in the engine store and back. Setters pass through
// storeJoined, which turns each element into text and joins them; getters pass through readArray,
// which splits the text and gives each piece to a parser. Overloads with defaults test for the key
// first and otherwise use the plain getter. The separator is not kept with the text, so writer and
// reader must agree on it.
constexpr char kBar = '|';

// The separator goes before each element but the first, so {1, 2, 3} becomes "1|2|3". An empty
// array returns before the store is touched, leaving an older value under the key in place.
// Callers name T explicitly, because it cannot be deduced from a lambda passed as a std::function.
template <class T>
bool storeJoined(const std::string& key, const std::vector<T>& values, char separator,
                 const std::function<std::string(const T&)>& text) {
  if (values.empty()) return false;
  std::string joined;
  for (size_t i = 0; i < values.size(); ++i) {
    if (i) joined += separator;
    joined += text(values[i]);
  }
  return engine::store().setString(key, joined);
}

int parseInt(const std::string& piece, const std::string& key) {
  int v = 0;
  auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), v);
  // The whole piece must be consumed: "12x" gives 0, not 12. A number outside the int range also
  // gives 0, through ec.
  if (ec != std::errc() || end != piece.data() + piece.size()) {
    engine::log("Stored array '" + key + "': '" + piece + "' is not an integer");
    return 0;
  }
  return v;
}

float parseFloat(const std::string& piece, const std::string& key) {
  const char* begin = piece.c_str();
  char* end = nullptr;
  float v = std::strtof(begin, &end);
  // Emptiness needs its own test: for "" strtof leaves end at begin, which is also begin + 0, so
  // the second test alone would accept it without a log line.
  if (piece.empty() || end != begin + piece.size()) {
    engine::log("Stored array '" + key + "': '" + piece + "' is not a number");
    return 0;
  }
  return v;
}

bool parseBool(const std::string& piece, const std::string& key) {
  std::string lower;
  for (char c : piece) lower += char(std::tolower(static_cast<unsigned char>(c)));
  if (lower == "true") return true;
  // Text other than "false" is logged here, but the result is false either way.
  if (lower != "false") engine::log("Stored array '" + key + "': '" + piece + "' is not a bool");
  return false;
}

template <class T, class Parse>
std::vector<T> readArray(const std::string& key, char separator, Parse parse) {
  std::vector<T> out;
  // A missing key must stop here: an empty text would still split into one piece and give the
  // caller one element instead of none.
  if (!engine::store().hasKey(key)) return out;
  for (const std::string& piece :
       StoredArrayCodec::Split(engine::store().getString(key), separator))
    out.push_back(parse(piece, key));
  return out;
}

}  // namespace

std::vector<std::string> StoredArrayCodec::Split(const std::string& text, char separator) {
  // Starting with one piece makes the count one more than the number of separators: "a||b" gives
  // "a", "" and "b", and a trailing separator adds an empty last piece.
  std::vector<std::string> pieces(1);
  for (char c : text) {
    if (c == separator)
      pieces.emplace_back();
    else
      pieces.back() += c;
  }
  return pieces;
}

std::string StoredArrayCodec::FloatText(float value) {
  char buffer[32];
  // to_chars writes no terminating null, so the string is built from the range up to end. The
  // shortest form of a float fits well within 32 characters.
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, end);
}

bool StoredArrayCodec::SetIntArray(const std::string& key, const std::vector<int>& values) {
  return storeJoined<int>(key, values, kBar, [](const int& v) { return std::to_string(v); });
}

bool StoredArrayCodec::SetFloatArray(const std::string& key, const std::vector<float>& values) {
  return storeJoined<float>(key, values, kBar, [](const float& v) { return FloatText(v); });
}

bool StoredArrayCodec::SetBoolArray(const std::string& key, const std::vector<bool>& values) {
  // The ints are just 1 or 0 and pick the word: {true, false} is stored as "True|False", which
  // parseBool reads back because it ignores case.
  std::vector<int> asInts(values.begin(), values.end());
  return storeJoined<int>(key, asInts, kBar,
                          [](const int& v) { return std::string(v ? "True" : "False"); });
}

bool StoredArrayCodec::SetVector3(const std::string& key, engine::Vec3 value) {
  // Stored exactly like a three-element float array: (1, 0.5, -2) becomes "1|0.5|-2".
  return SetFloatArray(key, {value.x, value.y, value.z});
}

bool StoredArrayCodec::SetStringArray(const std::string& key, char separator,
                                      const std::vector<std::string>& values) {
  return storeJoined<std::string>(key, values, separator, [](const std::string& v) { return v; });
}

bool StoredArrayCodec::SetStringArray(const std::string& key,
                                      const std::vector<std::string>& values) {
  return SetStringArray(key, '\n', values);
}

std::vector<int> StoredArrayCodec::GetIntArray(const std::string& key) {
  return readArray<int>(key, kBar, parseInt);
}

std::vector<int> StoredArrayCodec::GetIntArray(const std::string& key, int defaultValue,
                                               int defaultSize) {
  if (engine::store().hasKey(key)) return GetIntArray(key);
  // Clamping comes before the cast, since a negative int turned into size_t would ask for a huge
  // vector. A stored array keeps its own length and is not padded to defaultSize.
  return std::vector<int>(size_t(std::max(0, defaultSize)), defaultValue);
}

std::vector<float> StoredArrayCodec::GetFloatArray(const std::string& key) {
  return readArray<float>(key, kBar, parseFloat);
}

std::vector<float> StoredArrayCodec::GetFloatArray(const std::string& key, float defaultValue,
                                                   int defaultSize) {
  if (engine::store().hasKey(key)) return GetFloatArray(key);
  return std::vector<float>(size_t(std::max(0, defaultSize)), defaultValue);
}

std::vector<bool> StoredArrayCodec::GetBoolArray(const std::string& key) {
  return readArray<bool>(key, kBar, parseBool);
}

std::vector<bool> StoredArrayCodec::GetBoolArray(const std::string& key, bool defaultValue,
                                                 int defaultSize) {
  if (engine::store().hasKey(key)) return GetBoolArray(key);
  return std::vector<bool>(size_t(std::max(0, defaultSize)), defaultValue);
}

engine::Vec3 StoredArrayCodec::GetVector3(const std::string& key) {
  std::vector<float> v = GetFloatArray(key);
  // Two stored numbers give the zero vector, not a partly filled one; numbers after the third are
  // ignored.
  if (v.size() < 3) return {};
  return {v[0], v[1], v[2]};
}

std::vector<std::string> StoredArrayCodec::GetStringArray(const std::string& key, char separator) {
  // Strings are taken as they are; the lambda has an unused second parameter because readArray
  // passes the key to its parser.
  return readArray<std::string>(key, separator,
                                [](const std::string& piece, const std::string&) { return piece; });
}

std::vector<std::string> StoredArrayCodec::GetStringArray(const std::string& key) {
  return GetStringArray(key, '\n');
}

std::vector<std::string> StoredArrayCodec::GetStringArray(const std::string& key, char separator,
                                                          const std::string& defaultValue,
                                                          int defaultSize) {
  if (engine::store().hasKey(key)) return GetStringArray(key, separator);
  return std::vector<std::string>(size_t(std::max(0, defaultSize)), defaultValue);
}

std::vector<std::string> StoredArrayCodec::GetStringArray(const std::string& key,
                                                          const std::string& defaultValue,
                                                          int defaultSize) {
  // The newline matches what SetStringArray uses when no separator is given.
  return GetStringArray(key, '\n', defaultValue, defaultSize);
}

}  // namespace shell
