/*
 * Loads the cover fonts twice over: as HarfBuzz faces for measuring text and as a font set for
 * drawing it. init_font_database_once guards a single shared instance, and build_font_database
 * does the loading for it. After construction nothing is modified, so readers need no lock.
 */
#include "cover/font_database.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include <hb.h>

#include "cover/cover_fonts.h"

namespace vantrel::cover {

namespace fs = std::filesystem;

namespace {

Result<FontFace> load_face(const CoverFont& font, const fs::path& file) {
    hb_blob_t* blob = hb_blob_create_from_file_or_fail(file.c_str());
    if (!blob) return Error("封面字体文件无法读取 " + file.string());
    hb_face_t* face = hb_face_create(blob, 0);
    // The face holds its own reference to the blob, as the font later does to the face, so the
    // local references can be dropped at once.
    hb_blob_destroy(blob);
    const unsigned glyphs = hb_face_get_glyph_count(face);
    const unsigned units_per_em = hb_face_get_upem(face);
    std::unique_ptr<hb_font_t, HbFontRelease> hb_font(hb_font_create(face));
    hb_face_destroy(face);
    // HarfBuzz answers unusable font data with an empty face rather than null, so a glyph count of
    // zero is what reveals a bad file.
    if (glyphs == 0 || units_per_em == 0) return Error("封面字体文件无法读取 " + file.string());
    hb_font_make_immutable(hb_font.get());
    return FontFace{font.family, std::move(hb_font), units_per_em};
}

}  // namespace

FontDatabase::FontDatabase(std::vector<FontFace> faces, content::FontSet fonts)
    : faces_(std::move(faces)), fonts_(std::move(fonts)) {}

void HbFontRelease::operator()(hb_font_t* font) const noexcept { hb_font_destroy(font); }

const FontFace* FontDatabase::find_face(std::string_view family) const noexcept {
    // The pointer leads into the database's own vector, so it is valid only while the database
    // lives.
    const auto found = std::ranges::find(faces_, family, &FontFace::family);
    return found == faces_.end() ? nullptr : &*found;
}

Result<FontDatabaseHandle> build_font_database() {
    const std::vector<fs::path> files = TRY(find_cover_font_files());
    // Text is measured in the keyed faces only: cover text is always bold.
    std::vector<FontFace> faces;
    // Files are paired with the keyed fonts by position, so the list must begin with them in the
    // same order; further files reach only the font set.
    for (std::size_t i = 0; i < kCoverFonts.size(); ++i) faces.push_back(TRY(load_face(kCoverFonts[i], files[i])));
    content::FontSet fonts = TRY(content::FontSet::from_files(
        files, {{"sans-serif", std::string(resolve_font_family("sans"))},
                {"serif", std::string(resolve_font_family("serif"))}}));
    return std::make_shared<const FontDatabase>(std::move(faces), std::move(fonts));
}

Result<FontDatabaseHandle> init_font_database_once() {
    static std::mutex mutex;
    static FontDatabaseHandle database;  // written once, under the mutex
    static std::atomic<bool> built = false;
    // Once built, every caller reads the handle without taking the lock.
    if (built.load(std::memory_order_acquire)) return database;
    const std::lock_guard lock(mutex);
    // Callers that waited for the lock may find the database already built, so it is tested again.
    if (!database) {
        database = TRY(build_font_database());
        // The flag is set only after the handle is written, so a caller that sees it true also
        // sees the finished handle. A failed build returns earlier and leaves both untouched.
        built.store(true, std::memory_order_release);
    }
    return database;
}

}  // namespace vantrel::cover
