#pragma once

// Where the running window answers on the session bus.
namespace BusNames {
inline constexpr char Service[] = "example.zarnovel.Zarnovel";
inline constexpr char Path[] = "/example/zarnovel/Zarnovel";
inline constexpr char Interface[] = "example.zarnovel.Zarnovel";
} // namespace BusNames
