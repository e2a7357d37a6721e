// The name GoogleTest gives a case of a table: the case's own words, with
// every character but a letter or a digit written as '_'.
#pragma once
#include <cctype>
#include <string>

struct CaseName {
  static std::string clean(const std::string& words) {
    std::string name;
    for (char c : words) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
  }
  template <typename Info>
  std::string operator()(const Info& info) const {
    return clean(info.param.name);
  }
};
