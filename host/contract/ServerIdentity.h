#pragma once
// The identities of the module's application servers: the module's connection asks for them,
// its getters hand them to the host, and the host registers its server under them.
namespace contract {

inline constexpr char16_t kServerGuid[] = u"{60CB6375-2B18-4CC3-86C3-FDEB4AE371EA}";
inline constexpr char16_t kServerName[] = u"QNmDalvo.QNmDalvoDmr";
// The second server component's.
inline constexpr char16_t kServerGuidNet[] = u"{213AC2A0-D7E9-4DB5-A260-F362A002FAF8}";
inline constexpr char16_t kServerNameNet[] = u"QNmDalvoBD.QNmDalvo";

} // namespace contract
