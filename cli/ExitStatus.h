#pragma once

// Exit status of velq-pacote and of each of its commands.
namespace ExitStatus {
inline constexpr int Ok = 0;
inline constexpr int Finding = 1; // the file was read, but check found something the program would refuse
inline constexpr int Unusable = 2; // unreadable or damaged input, bad arguments, failed write
} // namespace ExitStatus
