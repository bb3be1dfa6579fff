#pragma once

// The start-up's check of the system it runs on.
namespace PlatformChecks {

// Older Windows versions are refused; every other system passes.
bool windowsVersionSupported();

} // namespace PlatformChecks
