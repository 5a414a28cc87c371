#pragma once

// Codes shared across tables and windows.
namespace codes {

// Direction of a list (List.N_po, Direction.N_direction).
constexpr int kDomestic = 1;
constexpr int kCis = 2;
constexpr int kFarAbroad = 3;

// Sender kind (Spo.Mkat).
constexpr int kPopulation = 1;
constexpr int kOrganisation = 2;

} // namespace codes
