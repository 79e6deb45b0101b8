#include "vehicle/link/BlackBoxBoards.h"

#include <algorithm>

namespace zv::vehicle {

const std::vector<uint8_t>& blackBoxBoards(int type) {
  static const std::vector<std::vector<uint8_t>> boards = {
      {6, 254, 4},  // Keld: main controller, motor driver, attitude board
      {9},          // Uvar
      {10},         // Bexa
      {17},         // Tessar
      {},           // Pivlo keeps none
  };
  static const std::vector<uint8_t> none;
  return type >= 0 && type < static_cast<int>(boards.size()) ? boards[static_cast<size_t>(type)] : none;
}

bool keepsBlackBox(int type, uint8_t board) {
  const auto& boards = blackBoxBoards(type);
  return std::find(boards.begin(), boards.end(), board) != boards.end();
}

}  // namespace zv::vehicle
