// Whole arrays (and a three-float vector) stored as one text value of the stored settings:
// elements joined by "|" (strings by a chosen separator, "\n" by default), with no escaping,
// so a string element holding the separator reads back as several elements.
#pragma once

#include <string>
#include <vector>

#include "engine/math/vec.h"

namespace shell {

class StoredArrayCodec {
 public:
  // Setters store nothing and return false for an empty array or when the store refuses.
  static bool SetIntArray(const std::string& key, const std::vector<int>& values);
  static bool SetFloatArray(const std::string& key, const std::vector<float>& values);
  static bool SetBoolArray(const std::string& key, const std::vector<bool>& values);
  static bool SetVector3(const std::string& key, engine::Vec3 value);
  static bool SetStringArray(const std::string& key, char separator,
                             const std::vector<std::string>& values);
  static bool SetStringArray(const std::string& key, const std::vector<std::string>& values);

  // Getters without defaults give an empty array for a missing key; with defaults, an array of
  // `defaultSize` copies of `defaultValue`. A piece that does not parse reads as 0 / false
  // (and logs one line): no writer stores such text.
  static std::vector<int> GetIntArray(const std::string& key);
  static std::vector<int> GetIntArray(const std::string& key, int defaultValue, int defaultSize);
  static std::vector<float> GetFloatArray(const std::string& key);
  static std::vector<float> GetFloatArray(const std::string& key, float defaultValue,
                                          int defaultSize);
  static std::vector<bool> GetBoolArray(const std::string& key);
  static std::vector<bool> GetBoolArray(const std::string& key, bool defaultValue, int defaultSize);
  /// The zero vector when fewer than three numbers are stored.
  static engine::Vec3 GetVector3(const std::string& key);
  static std::vector<std::string> GetStringArray(const std::string& key, char separator);
  static std::vector<std::string> GetStringArray(const std::string& key);
  static std::vector<std::string> GetStringArray(const std::string& key, char separator,
                                                 const std::string& defaultValue, int defaultSize);
  static std::vector<std::string> GetStringArray(const std::string& key,
                                                 const std::string& defaultValue, int defaultSize);

  /// The float text used in stored arrays: shortest text that reads back to the same float.
  static std::string FloatText(float value);
  /// Splits at every separator; an empty piece still counts ("" gives one empty piece).
  static std::vector<std::string> Split(const std::string& text, char separator);
};

}  // namespace shell
