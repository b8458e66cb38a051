#pragma once

// Where the running window answers on the session bus.
namespace BusNames {
inline constexpr char Service[] = "example.zarnovel.Zarnovel";
inline constexpr char Path[] = "/example/zarnovel/Zarnovel";
inline constexpr char Interface[] = "example.zarnovel.Zarnovel";
// The error of a TranslateText that gave no translation.
inline constexpr char TranslationFailed[] = "example.zarnovel.Zarnovel.Error.TranslationFailed";
} // namespace BusNames
