#pragma once
// The fonts an SVG rendering may draw with: the system's fonts as fontconfig
// knows them, or a private set of font files that nothing else can enter.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

typedef struct _PangoFontMap PangoFontMap;

namespace vantrel::content {

// A generic family ("sans-serif", "serif") and the family it stands for.
struct GenericFamily {
    std::string generic;
    std::string family;
};

class FontSet {
public:
    // The system's fonts, with the system's fontconfig configuration.
    FontSet() = default;

    // Exactly the faces of `files` and no system configuration: no other
    // font, no synthetic emboldening or slanting. Fails naming a file that
    // is missing or holds no face.
    static Result<FontSet> from_files(const std::vector<std::filesystem::path>& files,
                                      const std::vector<GenericFamily>& generics);

    bool is_private() const noexcept { return fonts_ != nullptr; }

    // The calling thread's font map for this set: the thread's default map
    // for the system's fonts; for a private set, one map per thread, made
    // on its first use there, since a font map must not be shared between
    // threads. The thread keeps its reference.
    PangoFontMap* font_map() const;

    struct PrivateFonts;

private:
    explicit FontSet(std::shared_ptr<const PrivateFonts> fonts) : fonts_(std::move(fonts)) {}
    std::shared_ptr<const PrivateFonts> fonts_;
};

// The families of the faces that the set's font map holds, sorted; the
// generic families are left out.
std::vector<std::string> font_family_names(const FontSet& fonts);

// While alive, the calling thread's default text font map is `fonts`' map,
// so that the SVG library, which lays text out with the default map, draws
// with it. The previous default is restored afterwards: caption renderings
// on the same threads keep the system's fonts.
class ScopedDefaultFontMap {
public:
    explicit ScopedDefaultFontMap(const FontSet& fonts);
    ~ScopedDefaultFontMap();
    ScopedDefaultFontMap(const ScopedDefaultFontMap&) = delete;
    ScopedDefaultFontMap& operator=(const ScopedDefaultFontMap&) = delete;

private:
    PangoFontMap* previous_ = nullptr;
};

}  // namespace vantrel::content
