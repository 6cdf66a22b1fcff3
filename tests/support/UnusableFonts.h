#pragma once

#include "support/TempResourceDirectory.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// The font files the game cannot draw with and the fatal error each ends the
// game with, for every test of something that opens the game's font.
namespace UnusableFonts {

// A tiny bitmap-only font: FreeType opens it but has no 144-point face for it.
inline constexpr const char* kBitmapFont =
    "STARTFONT 2.1\n"
    "FONT -test-fixed-medium-r-normal--8-80-75-75-c-80-iso10646-1\n"
    "SIZE 8 75 75\n"
    "FONTBOUNDINGBOX 8 8 0 0\n"
    "STARTPROPERTIES 2\n"
    "FONT_ASCENT 8\n"
    "FONT_DESCENT 0\n"
    "ENDPROPERTIES\n"
    "CHARS 1\n"
    "STARTCHAR A\n"
    "ENCODING 65\n"
    "SWIDTH 500 0\n"
    "DWIDTH 8 0\n"
    "BBX 8 8 0 0\n"
    "BITMAP\n"
    "18\n24\n42\n42\n7E\n42\n42\n42\n"
    "ENDCHAR\n"
    "ENDFONT\n";

// One font file in place of Arial.ttf and the error it is fatal with.
struct Case {
    const char* name;
    std::string arial;    // empty: no Arial.ttf at all
    const char* message;  // a regular expression for the whole of standard error
};

// The dying child has a resource directory of its own: any directory before
// the file's name will do.
inline std::vector<Case> cases()
{
    return {
        {"missing font", "", "^Error: failed to open font: there is no font named: Arial\\.ttf$"},
        {"not a font", "not a font at all", "^Error: failed to open font /.*/Arial\\.ttf: FreeType cannot read it$"},
        {"no face of the sizes", kBitmapFont, "^Error: failed to set size of the font /.*/Arial\\.ttf$"},
    };
}

// Makes the case's file the Arial.ttf of `resources`, or leaves it without one.
inline void install(const Case& c, const TempResourceDirectory& resources)
{
    std::filesystem::remove(resources.path() / "Arial.ttf");
    if (!c.arial.empty())
        resources.write("Arial.ttf", std::vector<uint8_t>(c.arial.begin(), c.arial.end()));
}

}  // namespace UnusableFonts
