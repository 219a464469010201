#pragma once
// The interface record: its 27 fields in line order and the width each is written at. The module
// builds and writes its records by it; the host reads back and checks the files by it.
#include <array>
#include <string_view>

namespace contract {

struct RecordField {
  std::string_view name;
  int width;
};

inline constexpr std::array<RecordField, 27> kRecordLayout = {
    {{"TIP_DOCU", 4},  {"CON_DOCU", 4},  {"NUM_DOCU", 8},  {"FEC_PROC", 10}, {"COD_CUEN", 16},
     {"CEN_UTIL", 16}, {"COD_TERC", 16}, {"DOC_SOPO", 4},  {"NUM_SOPO", 16}, {"VEN_SOPO", 2},
     {"NUM_CUOT", 2},  {"FEC_EMIS", 10}, {"FEC_VENC", 10}, {"FEC_DESC", 10}, {"VAL_DESC", 17},
     {"POR_DESC", 8},  {"CAM_REFE", 16}, {"VAL_BASE", 17}, {"VAL_IVAA", 17}, {"VAL_RETE", 17},
     {"FEC_TASA", 10}, {"VAL_DEBI", 17}, {"VAL_CRED", 17}, {"VAL_DEBL", 17}, {"VAL_CREL", 17},
     {"OBS_ERVA", 64}, {"CON_TABI", 4}}};

// The file's line carries the record less its last character.
inline constexpr int kDroppedAtLineEnd = 1;

} // namespace contract
