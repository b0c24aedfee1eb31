#pragma once

#include <string_view>

// The domain names that link recognition looks for, all in lower case (the tests compare
// them in any case). Each is the service's public domain as found in its page addresses.
namespace vidmora::domains {

inline constexpr std::string_view kVidmora = "vidmora.com";

inline constexpr std::string_view kYouTube = "youtube.com";
inline constexpr std::string_view kYouTubeShortLink = "youtu.be";
inline constexpr std::string_view kGoogleVideo = "video.google.com";
// Google Video's host name up to the dot before its top-level part, so that every
// country domain of the service matches.
inline constexpr std::string_view kGoogleVideoStem = "video.google.";
inline constexpr std::string_view kBreak = "break.com";
inline constexpr std::string_view kMyspace = "myspace.com";
inline constexpr std::string_view kDailymotion = "dailymotion.com";
inline constexpr std::string_view kTeacherTube = "teachertube.com";
inline constexpr std::string_view kTangle = "tangle.com";
inline constexpr std::string_view kFacebook = "facebook.com";
inline constexpr std::string_view kGodTube = "godtube.com";
inline constexpr std::string_view kVimeo = "vimeo.com";
inline constexpr std::string_view kBlip = "blip.tv";
inline constexpr std::string_view kVeoh = "veoh.com";
inline constexpr std::string_view kMetacafe = "metacafe.com";
inline constexpr std::string_view kGuba = "guba.com";
inline constexpr std::string_view kMegavideo = "megavideo.com";
inline constexpr std::string_view kPornoTube = "pornotube.com";
inline constexpr std::string_view kRedTube = "redtube.com";
inline constexpr std::string_view kMegaporn = "megaporn.com";
inline constexpr std::string_view k4tube = "4tube.com";
inline constexpr std::string_view kBeeg = "beeg.com";
inline constexpr std::string_view kEMPFlix = "empflix.com";
inline constexpr std::string_view kYouPorn = "youporn.com";
inline constexpr std::string_view kYuvutu = "yuvutu.com";
inline constexpr std::string_view kXVideos = "xvideos.com";
inline constexpr std::string_view kXHamster = "xhamster.com";
inline constexpr std::string_view kXHamsterSecond = "xhamster.desi";
inline constexpr std::string_view kVho = "vho.com";
inline constexpr std::string_view kSpankingTube = "spankingtube.com";
inline constexpr std::string_view kTube8 = "tube8.com";
inline constexpr std::string_view kGotPorn = "gotporn.com";
inline constexpr std::string_view kXTube = "xtube.com";
inline constexpr std::string_view kRude = "rude.com";
inline constexpr std::string_view kAlphaporno = "alphaporno.com";
inline constexpr std::string_view kXNXX = "xnxx.com";
inline constexpr std::string_view kSpankWire = "spankwire.com";
inline constexpr std::string_view kKeezMovies = "keezmovies.com";
inline constexpr std::string_view kTNAFlix = "tnaflix.com";
inline constexpr std::string_view kSlutload = "slutload.com";
inline constexpr std::string_view kDrTuber = "drtuber.com";
inline constexpr std::string_view kCBS = "cbs.com";

} // namespace vidmora::domains
