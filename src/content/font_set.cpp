/*
 * Supplies Pango font maps either for the system's fonts or for a private set built from given
 * files. A private set is one Fontconfig configuration shared by the copies of a FontSet, while
 * the maps made from it are cached per thread. ScopedDefaultFontMap swaps such a map in as Pango's
 * default for code that cannot be handed one, and puts the old one back at the end of its scope.
 */
#include "content/font_set.h"

#include <algorithm>
#include <system_error>

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include "content/svg_renderer.h"

namespace vantrel::content {

namespace fs = std::filesystem;

// Owns the configuration and destroys it once; a copy would destroy it a second time.
struct FontSet::PrivateFonts {
    explicit PrivateFonts(FcConfig* created) : config(created) {}
    ~PrivateFonts() { FcConfigDestroy(config); }
    PrivateFonts(const PrivateFonts&) = delete;
    PrivateFonts& operator=(const PrivateFonts&) = delete;

    FcConfig* config;
};

namespace {

int application_face_count(FcConfig* config) {
    const FcFontSet* set = FcConfigGetFonts(config, FcSetApplication);
    return set ? set->nfont : 0;
}

Result<void> add_font_file(FcConfig* config, const fs::path& file) {
    std::error_code error;
    if (!fs::is_regular_file(file, error)) return Error("字体文件不存在：" + file.string());
    const int before = application_face_count(config);
    const auto* name = reinterpret_cast<const FcChar8*>(file.c_str());
    // The call's success alone is not enough: the number of faces must grow as well, so a file
    // that yields no face is reported instead of being silently ignored.
    if (!FcConfigAppFontAddFile(config, name) || application_face_count(config) == before)
        return Error("字体文件无法读取：" + file.string());
    return {};
}

// Maps each generic name to a chosen family, placed ahead of it in matching. Names are escaped so
// that an ampersand in one cannot break the XML.
std::string generic_aliases_xml(const std::vector<GenericFamily>& generics) {
    std::string xml = "<?xml version=\"1.0\"?><fontconfig>";
    for (const GenericFamily& generic : generics)
        xml += "<alias binding=\"same\"><family>" + escape_xml(generic.generic) + "</family><prefer><family>" +
               escape_xml(generic.family) + "</family></prefer></alias>";
    return xml + "</fontconfig>";
}

// One font map per thread and private set; a map of a set that is gone is
// dropped at the next lookup.
struct ThreadFontMap {
    // Weak, so that a cached map does not keep a font set alive after its last FontSet is gone.
    std::weak_ptr<const FontSet::PrivateFonts> fonts;
    PangoFontMap* map;
};

// Holds one reference to each map and releases it on purge or at thread end, hence no copying.
class ThreadFontMaps {
public:
    ThreadFontMaps() = default;
    ThreadFontMaps(const ThreadFontMaps&) = delete;
    ThreadFontMaps& operator=(const ThreadFontMaps&) = delete;
    ~ThreadFontMaps() {
        for (const ThreadFontMap& entry : maps_) g_object_unref(entry.map);
    }

    // Returns a borrowed map: the cache keeps the reference, so the caller must not release it.
    PangoFontMap* map_for(const std::shared_ptr<const FontSet::PrivateFonts>& fonts) {
        std::erase_if(maps_, [](const ThreadFontMap& entry) {
            if (!entry.fonts.expired()) return false;
            g_object_unref(entry.map);
            return true;
        });
        for (const ThreadFontMap& entry : maps_)
            if (entry.fonts.lock() == fonts) return entry.map;
        PangoFontMap* map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
        pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(map), fonts->config);
        maps_.push_back({fonts, map});
        return map;
    }

private:
    std::vector<ThreadFontMap> maps_;
};

}  // namespace

// FcConfigCreate starts empty, without the system's fonts, so just the listed files can match. The
// first file that fails ends the build, and the configuration goes with its shared pointer.
Result<FontSet> FontSet::from_files(const std::vector<fs::path>& files, const std::vector<GenericFamily>& generics) {
    auto fonts = std::make_shared<PrivateFonts>(FcConfigCreate());
    if (!fonts->config) return Error("字体配置无法创建");
    // Zero turns off Fontconfig's periodic check for changed font files.
    FcConfigSetRescanInterval(fonts->config, 0);
    for (const fs::path& file : files) TRY(add_font_file(fonts->config, file));
    const std::string aliases = generic_aliases_xml(generics);
    if (!FcConfigParseAndLoadFromMemory(fonts->config, reinterpret_cast<const FcChar8*>(aliases.c_str()), FcTrue))
        return Error("字体配置无法创建");
    return FontSet(std::move(fonts));
}

PangoFontMap* FontSet::font_map() const {
    // Without a private set this is Pango's own default map, which the cache neither stores nor
    // releases.
    if (!fonts_) return pango_cairo_font_map_get_default();
    thread_local ThreadFontMaps maps;
    return maps.map_for(fonts_);
}

std::vector<std::string> font_family_names(const FontSet& fonts) {
    // The text library lists its generic families beside those of the faces.
    constexpr std::string_view generic[] = {"Sans", "Serif", "Monospace", "System-ui"};
    PangoFontFamily** families = nullptr;
    int count = 0;
    pango_font_map_list_families(fonts.font_map(), &families, &count);
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        const std::string_view name = pango_font_family_get_name(families[i]);
        if (std::ranges::find(generic, name) == std::end(generic)) names.emplace_back(name);
    }
    // Frees the array alone; the families in it belong to the font map.
    g_free(families);
    std::ranges::sort(names);
    return names;
}

ScopedDefaultFontMap::ScopedDefaultFontMap(const FontSet& fonts) {
    if (!fonts.is_private()) return;
    // The extra reference keeps the old default alive, since setting a new one drops Pango's own.
    previous_ = PANGO_FONT_MAP(g_object_ref(pango_cairo_font_map_get_default()));
    pango_cairo_font_map_set_default(PANGO_CAIRO_FONT_MAP(fonts.font_map()));
}

// Pango's default map is per thread, so the scope must end on the thread where it began. The saved
// reference is released only after the map is the default again.
ScopedDefaultFontMap::~ScopedDefaultFontMap() {
    if (!previous_) return;
    pango_cairo_font_map_set_default(PANGO_CAIRO_FONT_MAP(previous_));
    g_object_unref(previous_);
}

}  // namespace vantrel::content
