/*
 * Checks that a filter built from bare extensions admits names in any mix of cases, but only where
 * the extension ends the name after a dot.
 */
#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include "shell/gtk_file_dialogs.h"

namespace vantrel::testing {
namespace {

TEST(FileFilters, ExtensionsMatchWhateverTheirCase) {
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    GtkFileFilter* filter = shell::file_filter_for({"Media", {"mp4", "m4a", "jpeg"}});
    // Takes over the floating reference a GtkFileFilter starts with, which the unref at the end
    // gives back.
    g_object_ref_sink(filter);
    EXPECT_STREQ(gtk_file_filter_get_name(filter), "Media");
    const struct {
        const char* name;
        bool admitted;
    } cases[] = {
        {"clip.mp4", true},     {"CLIP.MP4", true},     {"Clip.Mp4", true},  {"voice.M4A", true},
        {"photo.JPEG", true},   {"clip.mp4.txt", false}, {"clipmp4", false}, {"clip.mp3", false},
    };
    for (const auto& c : cases) {
        GtkFileFilterInfo info{};
        // Tells the filter which fields are filled in.
        info.contains = GTK_FILE_FILTER_DISPLAY_NAME;
        info.display_name = c.name;
        EXPECT_EQ(gtk_file_filter_filter(filter, &info) != FALSE, c.admitted) << c.name;
    }
    g_object_unref(filter);
}

}  // namespace
}  // namespace vantrel::testing
