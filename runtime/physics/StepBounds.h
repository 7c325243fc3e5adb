#pragma once
// What one physics step may spend, whatever the field holds. A stored field or a replay is
// outside input, and a pile the field's limits let through can still crowd (1,500 coins laid
// a third of a coin apart make some 50,000 contacts a step); ODE's memory and the step's time
// grow with the contacts. Past these bounds the contact pass makes no more contacts in that
// step (the pairs it passes over are taken up again at the next, in the same sweep order, so
// a run stays the same run): no pile can exhaust memory or stall a frame. Play never comes
// near them: a full field of a long play makes under 2,000 contacts a step and the fullest
// field the limits allow (1,500 coins in layers) about 7,000.

namespace sufia {

inline constexpr int kMaxStepContacts = 16'384;  // contact joints made in one step
inline constexpr int kMaxStepTests = 65'536;     // pairs given to the narrow tests in one step

}  // namespace sufia
