#pragma once

// Build constants of the one language pair and of the product.
namespace ProductProfile {
inline constexpr char SourceLanguageName[] = "English";
inline constexpr char TargetLanguageName[] = "Arabic";
inline constexpr char SourceLanguageCode[] = "en";
inline constexpr char TargetLanguageCode[] = "ar";
inline constexpr char ProductTitle[] = "Zarnovel";
inline constexpr char SettingsFileName[] = "Zarnovel.ini";
inline constexpr char VersionText[] = "Ver 2.3.0";

// The maker's addresses live under a domain reserved for examples.
inline constexpr char HomePage[] = "http://www.zarnovel.example/";
inline constexpr char MorvessaPage[] = "http://www.zarnovel.example/morvessa/?src=freeware";
inline constexpr char SupportMail[] = "support@zarnovel.example";
} // namespace ProductProfile
