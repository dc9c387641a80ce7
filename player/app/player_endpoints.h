// The maker's addresses the player opens: the product page (the link label,
// and at exit after a dated frame grab), the home page and the support
// mail of the help menu.
#pragma once

inline constexpr const char* PLAYER_PRODUCT_PAGE = "https://www.quvel.example/zarvviewer/";
inline constexpr const char* PLAYER_HOME_PAGE = "https://www.quvel.example/";
inline constexpr const char* PLAYER_SUPPORT_MAIL = "mailto:support@quvel.example";
