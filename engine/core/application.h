// The running program as games see it: quitting, opening links, the autoplay switch. Each is
// process-wide and starts fresh in every simulated process (engine::testing::Sim).
#pragma once

#include <functional>
#include <string>

namespace engine::application {

/// Asks the run loop to end after this frame.
void quit();
bool quitRequested();
void resetQuit();
/// Opens a link in the system browser (set by the platform; logs in headless runs).
void openURL(const std::string& url);
void setOpenURLHandler(std::function<void(const std::string&)> h);
/// --autoplay: scenes that have an autoplayer hand the player's input to it.
void setAutoplay(bool on);
bool autoplay();

}  // namespace engine::application
