#include "framework/colors.h"

#include <mutex>

namespace {

std::mutex ResolverMutex;
TSystemColorResolver Resolver;

// The classic default scheme, by system colour index.
constexpr TColor DefaultSystemColors[] = {
    0x00C8D0D4, // scroll bar
    0x00A56E3A, // desktop
    0x006A240A, // active caption
    0x00808080, // inactive caption
    0x00C8D0D4, // menu
    0x00FFFFFF, // window
    0x00000000, // window frame
    0x00000000, // menu text
    0x00000000, // window text
    0x00FFFFFF, // caption text
    0x00C8D0D4, // active border
    0x00C8D0D4, // inactive border
    0x00808080, // application work space
    0x006A240A, // highlight
    0x00FFFFFF, // highlight text
    0x00C8D0D4, // button face
    0x00808080, // button shadow
    0x00808080, // grey text
    0x00000000, // button text
    0x00C8D0D4, // inactive caption text
    0x00FFFFFF, // button highlight
    0x00404040, // 3D dark shadow
    0x00C8D0D4, // 3D light
    0x00000000, // info text
    0x00E1FFFF, // info background
};

} // namespace

void SetSystemColorResolver(TSystemColorResolver resolver)
{
    std::lock_guard<std::mutex> lock(ResolverMutex);
    Resolver = std::move(resolver);
}

TColor ColorToRGB(TColor c)
{
    if (c == clNone)
        return clWhite;
    if (c == clDefault)
        return clBlack;
    if (!IsSystemColor(c))
        return c & 0x00FFFFFFu;
    int index = static_cast<int>(c & 0xFF);
    TSystemColorResolver resolver;
    {
        std::lock_guard<std::mutex> lock(ResolverMutex);
        resolver = Resolver;
    }
    if (resolver)
        return resolver(index) & 0x00FFFFFFu;
    constexpr int count = static_cast<int>(sizeof(DefaultSystemColors) / sizeof(DefaultSystemColors[0]));
    return index < count ? DefaultSystemColors[index] : clBlack;
}

std::uint32_t ColorToRRGGBB(TColor c)
{
    TColor rgb = ColorToRGB(c);
    return (static_cast<std::uint32_t>(GetRValue(rgb)) << 16) |
           (static_cast<std::uint32_t>(GetGValue(rgb)) << 8) | GetBValue(rgb);
}
