// The name GoogleTest gives a case of a table: the case's own words, with
// every character but a letter or a digit written as '_'.
#pragma once
#include <cctype>
#include <string>

struct CaseName {
  template <typename Info>
  std::string operator()(const Info& info) const {
    std::string name;
    for (const char* p = info.param.name; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
  }
};
