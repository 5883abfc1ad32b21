#pragma once
// The languages the app knows: English and native names, flag pictures and
// whether the app's own font can show them.
#include <string>
#include <string_view>
#include <vector>

struct Language {
    std::string id;  // the language code
    std::string name, native;
    std::string flag;  // the flag picture's file name
    bool supportDefaultFont = false;
};

class Languages {
  public:
    // The first row of that code, or null.
    static const Language* getLanguageInfo(std::string_view code);
    // All 42 rows.
    static const std::vector<Language>& getAllLanguages();
    // The 11 offered rows, English first (the rows themselves are shared).
    static std::vector<const Language*> getSupportedLanguages();
};
