#pragma once
// What start-up does before the first window: the application's name and its
// title. The title captions the plain messages and the exception box; every
// window keeps its own caption as its title, with nothing added.

inline constexpr char ApplicationTitleText[] = "Surface NMR System";

void NameApplication();
