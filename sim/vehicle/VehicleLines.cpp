/*
 * Serves the vehicle-line table from one static vector whose rows stand in type order, because the
 * type number is the index.
 */
#include "sim/vehicle/VehicleLines.h"

namespace zv::sim {

const VehicleLine& vehicleLine(int type) {
  static const std::vector<VehicleLine> lines = {
      {0, "Keld", 1, {15}, 14, false},
      {1, "Uvar", 2, {15}, 14, false},
      {2, "Bexa", 3, {15}, 14, true},
      {3, "Tessar", 4, {19, 20}, 14, false},
      {4, "Pivlo", 5, {37}, 36, true},
  };
  return type >= 0 && type < kLineCount ? lines[type] : lines[0];
}

}  // namespace zv::sim
