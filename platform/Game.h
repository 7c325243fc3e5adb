#pragma once
// The engine operations the game uses. Game code (board/, field/, frontend/) includes this
// header and nothing of the engine or of any library. All calls run on the one game thread;
// the engine in charge is the one that is running the frame (or, in tests, the one created),
// and its game_state() holds the values that outlive scene loads (platform/GameState.h).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Animator.h"
#include "platform/Assets.h"
#include "platform/Audio.h"
#include "platform/Camera.h"
#include "platform/Component.h"
#include "platform/FieldStore.h"
#include "platform/GameState.h"
#include "platform/Math.h"
#include "platform/Model.h"
#include "platform/Object.h"
#include "platform/Physics.h"
#include "platform/Routine.h"
#include "platform/Services.h"
#include "platform/Store.h"
#include "platform/Ui.h"

namespace sufia {

// --- scene objects -------------------------------------------------------------------------
Object create_object(std::string name, Object parent = {});
Object find_object(std::string_view name);                    // first active object of that name
std::vector<Object> find_all_with_tag(std::string_view tag);  // active objects, exact tag
// A copy of a template (with its children and components) at the marker's world position
// and rotation, at the scene's root.
Object spawn(Object templ, Object marker);
Object spawn(Object templ, Vec3 position, Quat rotation);
// Removes an object and its children; handles to them read empty at once.
void destroy(Object o);
// A template object: kept out of the scene (never updated, found or drawn), only spawned.
Object create_template(std::string name);

// --- random draws --------------------------------------------------------------------------
// A uniform integer n with a <= n < b. draw() decides play; draw_decoration() only decorates
// (what is shown), from a separate stream so that it never changes what happens.
int draw(int a, int b);
int draw_decoration(int a, int b);

// --- time and input ------------------------------------------------------------------------
float frame_time();           // seconds since the previous frame
std::int64_t frame_micros();  // the same, exact
std::int64_t now_micros();    // the virtual clock

struct PointerState {
    Vec2 position;          // canvas units (720 x 1280 layout), origin bottom left, y up
    bool held = false;      // button held
    bool pressed = false;   // went down this frame
    bool released = false;  // went up this frame
};
const PointerState& pointer();

// --- scenes --------------------------------------------------------------------------------
// Replaces every object of the running scene at the end of this frame.
void load_scene(std::string_view name);
// Starts a load in the background; done() turns true when the new scene has replaced the old.
class SceneLoad {
public:
    bool done() const { return state_ && *state_; }
    explicit SceneLoad(std::shared_ptr<bool> s = {}) : state_(std::move(s)) {}
private:
    std::shared_ptr<bool> state_;
};
SceneLoad load_scene_async(std::string_view name);
const std::string& scene_name();

// --- services ------------------------------------------------------------------------------
IntStore& stored_integers();
// The medal stage's saved field; null when the engine keeps none (the field is not kept).
FieldStore* stored_field();
bool open_url(std::string_view url);
// The identifiers of outside services (defaults when no configuration was loaded).
const ServiceSettings& service_settings();
// The advertising service and the game services; each call does nothing when the engine has
// none (tests that do not need them, a build without them).
AdvertService& adverts();
GameServices& game_services();

// --- assets --------------------------------------------------------------------------------
Texture texture(std::string_view name);  // the texture of that name (made on first use)
SoundClip sound(std::string_view name);
const std::string& texture_name(Texture t);
const std::string& sound_name(SoundClip s);

}  // namespace sufia
