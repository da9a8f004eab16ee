// Calling methods that components expose by name (Component::expose), for targets in scenes
// the shell does not link against: a missing object or method does nothing.
#pragma once

#include <string>
#include <string_view>

namespace engine {
class Component;
}

namespace shell {

/// Calls `method` on every component of the first active object named `objectName` that
/// exposes it. Returns how many ran (0 when the object or the method is missing).
int callOn(std::string_view objectName, std::string_view method, const std::string& arg = "");
/// Calls `method` on one component when it exposes it (null does nothing). True when it ran.
bool callOn(engine::Component* component, std::string_view method, const std::string& arg = "");
/// Calls `method` on every active component of the world that exposes it.
int callOnEvery(std::string_view method, const std::string& arg = "");
/// Calls `method` on every active component that exposes it and whose exposed text
/// `property` equals `value` (Component::exposeText); the others are left alone.
int callOnEveryWhere(std::string_view method, std::string_view property, const std::string& value,
                     const std::string& arg = "");

}  // namespace shell
