#include "scenes/StageField.h"

#include <string>

#include "board/SufiaData.h"
#include "field/ChanceTime.h"
#include "field/CoinDel2.h"
#include "field/CoinMain.h"
#include "field/Contol.h"
#include "field/CrearCoin.h"
#include "field/DelCoin.h"
#include "field/FVevents.h"
#include "field/ItemID.h"
#include "field/PrizeRules.h"
#include "field/SideSet.h"
#include "field/TakarabakoBn.h"
#include "frontend/SUJI_APP.h"
#include "frontend/TimeDel.h"
#include "scenes/Decor.h"
#include "scenes/PusherField.h"
#include "scenes/Widgets.h"

namespace sufia {

namespace {

// The stage turns the pusher field half round: a point of the field's own axes in the stage's.
Vec3 stage_point(Vec3 field) { return {-field.x, field.y, -field.z}; }

Object marker(const std::string& name, Vec3 at, Object parent = {}) {
    Object o = create_object(name, parent);
    o.set_local_position(at);
    return o;
}

// A slide of the slide events: seen, not touched.
Object chute(const std::string& name, Vec3 at, Vec3 size) {
    Object o = marker(name, at);
    o.set_rotation(from_euler_degrees(-20.f, 0, 0));
    Model& m = o.add<Model>();
    m.shape = Shape::Box;
    m.size = size;
    m.color = {0.95f, 0.75f, 0.2f, 1};
    return o;
}

Object volume(const std::string& name, Vec3 at, Vec3 size, Object parent = {}) {
    Object o = marker(name, at, parent);
    o.add<TriggerVolume>().size = size;
    return o;
}

// A word on a display, in its own rect.
void words(Object o, std::string text, Rect rect, float size) {
    UiText& t = o.add<UiText>();
    t.text = std::move(text);
    t.rect = rect;
    t.size = size;
    t.outline = 2;
    t.outline_color = {0.08f, 0.05f, 0.2f, 1};
}

// Prize piece k pays prize id k (element 0 is a second blank); the zombie piece is tagged
// "Zonbi" so the zombie-clearing item can also take it off the field.
std::vector<Object> prize_templates() {
    std::vector<Object> items;
    using prize_rules::Prize;
    for (int k = 0; k <= prize_rules::kPrizeCount; ++k) {
        Object p = create_template("Prize" + std::to_string(k));
        p.set_tag(k == prize_rules::id(Prize::Zombie) ? "Zonbi" : "Takara");
        RigidBody& b = p.add<RigidBody>();
        b.shape = k == prize_rules::id(Prize::Slide) || k == prize_rules::id(Prize::SidePockets) ? Shape::Box
                                                                                                 : Shape::Sphere;
        b.size = {0.9f, 0.9f, 0.9f};
        b.mass = 2.f;
        p.add<ItemID>().TiemIDs = k == 0 ? prize_rules::id(Prize::Blank) : k;
        items.push_back(p);
    }
    return items;
}

std::vector<Object> music() {
    std::vector<Object> bgm{create_object("BGM0")};
    for (int i = 1; i <= 4; ++i) {
        Object m = create_object("BGM" + std::to_string(i));
        AudioSource& a = m.add<AudioSource>();
        a.clip = sound("bgm_" + std::to_string(i));
        a.loop = true;
        m.set_active(false);  // the stage start switches music 1 on
        bgm.push_back(m);
    }
    return bgm;
}

Object camera(const std::string& name, Vec3 at, float pitch, int depth) {
    Object o = marker(name, at);
    o.set_rotation(from_euler_degrees(pitch, 0, 0));
    Camera& c = o.add<Camera>();
    c.field_of_view = 50.f;
    c.depth = depth;
    return o;
}

// The event scene away from the field: its animation reports end code 1 when it is over.
Object event_object(Object main) {
    Object o = marker("EventObj", {0, 0, 100});
    o.add<FVevents>().MainObj = main;
    Animator& a = o.add<Animator>();
    a.add_clip("FeverEvent", 4.0)
        .key({0.0, {}, Vec3{0.2f, 0.2f, 0.2f}, {}})
        .key({1.0, {}, Vec3{1.2f, 1.2f, 1.2f}, {}})
        .key({3.5, {}, Vec3{1.f, 1.f, 1.f}, {}})
        .on(4.0, &FVevents::AnimeEND, 1);
    a.add_clip("Return", 0.5).key({0.0, {}, Vec3{1.f, 1.f, 1.f}, {}}).key({0.5, {}, Vec3{0.2f, 0.2f, 0.2f}, {}});
    a.triggers = {{"Starts", "FeverEvent"}, {"Returns", "Return"}};
    return o;
}

// The fever's bonus chest: a fresh copy per fever, its looks pointed at its own children
// (a copy's fields still name the template's), shown at the chest point.
struct ChestShow {
    Object chest, point;
    void operator()(Object) const {
        Object c = spawn(chest, point);
        auto* box = c.get<TakarabakoBn>();
        if (!box) return;
        box->takara_kara = c.child("takara_kara");
        box->takara_buturi = c.child("takara_buturi");
        box->takarabakoDt(point);
    }
};

Object chest_template(Object prize) {
    Object chest = create_template("TreasureChest");
    create_object("takara_kara", chest);
    create_object("takara_buturi", chest).set_active(false);
    Object fireworks = create_template("ChestFireworks");
    TimeDel& gone = fireworks.add<TimeDel>();
    gone.Times = 2;
    gone.Del = true;
    TakarabakoBn& box = chest.add<TakarabakoBn>();
    box.takara = {prize};
    box.chois = 0;
    box.hanabi = fireworks;
    return chest;
}

// The fever's treasure box at the back of the field: reports 2 once open and 3 once closed.
Object treasure_box(Object main, Object chest, Object chestPoint) {
    Object o = marker("Takarabako", {0, 1.5f, 8.5f});
    o.add<FVevents>().MainObj = main;
    Animator& a = o.add<Animator>();
    AnimationClip& open = a.add_clip("Open", 1.5);
    open.key({0.0, Vec3{0, 1.5f, 8.5f}, {}, {}}).key({1.5, Vec3{0, 3.f, 8.5f}, {}, {}});
    open.events.push_back({0.0, ChestShow{chest, chestPoint}});
    open.on(1.5, &FVevents::AnimeEND, 2);
    a.add_clip("Close", 1.0)
        .key({0.0, Vec3{0, 3.f, 8.5f}, {}, {}})
        .key({1.0, Vec3{0, 1.5f, 8.5f}, {}, {}})
        .on(1.0, &FVevents::AnimeEND, 3);
    a.triggers = {{"Open", "Open"}, {"Close", "Close"}};
    return o;
}

DelCoin& collector(Object o, StageField& f, Object board, bool win) {
    DelCoin& d = o.add<DelCoin>();
    d.MainObjcts = f.main;
    d.ScoreDsp = f.coinDsp;
    d.itemPoint = f.itemPoint;
    d.sufiaMain = board;
    d.SideObjct = f.sidePockets;
    d.ItemGetDsp = f.itemGetDsp;
    d.ItemGetImg = f.itemGetImg;
    d.Itemjpg = {Texture{}, texture("item_1"), texture("item_2"), texture("item_3")};
    d.items = f.items;
    d.DelMode = true;
    d.win = win;
    return d;
}

// Side pockets: the field's pocket walls sink on "Open" and rise on "Retuns"; what falls
// into the pocket volumes behind them counts as over the front.
Object side_pockets(StageField& f, Object board, const PusherField& field) {
    Object o = field.side_pockets;
    f.sidePockets = o;
    collector(field.pocket_volume_left, f, board, true);
    collector(field.pocket_volume_right, f, board, true);
    f.sideDsp = image("SideDsp", {}, {20, 1186, 170, 70}, "side_counter", 20);
    words(f.sideDsp, "SIDE", {26, 1186, 72, 70}, 22);
    digits(f.sideDsp, {102, 1196, 76, 50}, 2, 20);
    f.sideDsp.set_active(false);
    o.add<SideSet>().SideDsp = f.sideDsp;
    return o;
}

void touch_panel(StageField& f) {
    f.touch = image("FieldTouch", {}, {0, 640, 720, 640}, "", 0);
    f.touch.get<UiImage>()->tint = {1, 1, 1, 0};  // it only takes the pointer
    Object area = image("TouchArea", f.touch, {0, 640, 720, 640}, "touch_area", 1);
    area.set_active(false);
    Contol& c = f.touch.add<Contol>();
    c.CamTG = f.stageCam;
    c.TouchArea = area;
    c.coinPoint = f.bronPoint;
    PointerArea& p = f.touch.add<PointerArea>();
    const Object self = f.touch;
    p.on_enter = [self] {
        if (auto* k = self.get<Contol>()) k->TouchEnter();
    };
    p.on_down = [self] {
        if (auto* k = self.get<Contol>()) k->TouchDowun();
    };
    p.on_exit = [self] {
        if (auto* k = self.get<Contol>()) k->TouchExit();
    };
    p.on_up = [self] {
        if (auto* k = self.get<Contol>()) k->TouchPus();
    };
}

// The coin pusher itself: floor, walls, the moving pusher, the front edge and side gaps with
// their volumes, the pockets, the markers and a starting pile. Its own axes have z towards the
// player; the stage turns it half round so that the camera, which looks along +z, faces the
// front edge from the player's side.
PusherField lay_pusher_field(StageField& f, const PusherFieldLayout& layout) {
    f.coin = make_coin_template(layout);
    const PusherField field = build_pusher_field(f.coin, layout);
    const Quat half_turn = from_euler_degrees(0, 180.f, 0);
    field.root.set_rotation(half_turn);
    for (Object c : field.pile) {
        const Vec3 p = c.position();
        c.set_position({-p.x, p.y, -p.z});
        c.set_rotation(half_turn * c.rotation());
    }
    f.pusher = field.pusher;
    return field;
}

// CoinMain with its coin, tick sound and the pusher field's own payout and spurt markers.
CoinMain& field_controller(StageField& f, Object board, bool time_stage, const PusherField& field) {
    f.main = create_object("CoinMain");
    f.main.add<AudioSource>();
    CoinMain& m = f.main.add<CoinMain>();
    m.SfiaMain = board;
    m.TimeModes = time_stage;
    m.SE1 = sound("coin_tick");
    m.Coins = f.coin;
    // The payout and spurt markers are the pusher field's own.
    m.BronPoint = f.bronPoint = field.BronPoint;
    m.BronPoint1 = f.bronPoint1 = field.BronPoint1;
    m.BronPoint2 = f.bronPoint2 = field.BronPoint2;
    m.TakaraPoint1 = f.takaraPoint1 = field.TakaraPoint1;
    m.TakaraPoint2 = f.takaraPoint2 = field.TakaraPoint2;
    m.TakaraPoint3 = f.takaraPoint3 = field.TakaraPoint3;
    return m;
}

// The bank's display (every digit of any bank a 32-bit counter holds), the music and the two
// cameras.
void displays_music_cameras(StageField& f, CoinMain& m) {
    f.coinDsp = image("CoinDsp", {}, {400, 660, 300, 60}, "coin_counter", 20);
    fitted_digits(f.coinDsp, {454, 667, 236, 46}, 10, 20);
    m.CoinDsp = f.coinDsp;

    f.bgm = music();
    m.BGM = f.bgm;

    f.stageCam = camera("stageCam", {0, 7.5f, -9.5f}, 35.f, 1);
    f.eventCam = camera("EventCam", {0, 3.f, 92.f}, 10.f, 2);
    f.eventCam.set_active(false);
    m.stageCam = f.stageCam;
    m.EventCam = f.eventCam;
}

// The prize pieces, where the board's pieces enter, and the fever's event scene, treasure
// box and bonus chest.
void prizes_and_fever_event(StageField& f, CoinMain& m, const PusherFieldLayout& layout) {
    f.items = prize_templates();
    f.itemPoint = marker("itemPoint", {0, 3.f, 1.f});
    // The bonus chest shows in the open above the field, just ahead of the pusher's reach and
    // between the payout drops: its prize falls onto the carpet, which carries it on.
    f.chestPoint = marker("TakaraChestPoint", stage_point({0.8f, 2.2f, layout.face_back + layout.stroke + 1.2f}));
    f.chest = chest_template(f.items[7]);
    f.eventObj = event_object(f.main);
    f.takarabako = treasure_box(f.main, f.chest, f.chestPoint);
    m.EventObj = f.eventObj;
    m.Takarabako = f.takarabako;
}

// The slides are shown above the back of the field, clear of the pile: a collider that
// appeared inside the coins would throw them out of the cabinet.
void slides(StageField& f, CoinMain& m) {
    f.suberidai = chute("suberidai", {0, 3.2f, 5.5f}, {3.f, 0.2f, 3.f});
    f.SUBERIDAI = chute("SUBERIDAI", {0, 3.8f, 6.5f}, {5.f, 0.2f, 3.f});
    f.suberidai.set_active(false);
    f.SUBERIDAI.set_active(false);
    m.suberidai = f.suberidai;
    m.SUBERIDAI = f.SUBERIDAI;
}

// The fever's clearing takes only what would overflow the field: the coins heaped above the
// payout drops, up to the cabinet's top, anywhere over the cabinet. The spurt's coins land
// well below it, so the pusher carries them to the front and the carpet under them stays.
void clearing_volume(StageField& f, CoinMain& m, const PusherFieldLayout& layout) {
    const FieldBounds cabinet = pusher_field_cabinet(layout);
    const float y0 = layout.drop_height + layout.coin_height, y1 = cabinet.max.y;
    const Vec3 mid{0.5f * (cabinet.min.x + cabinet.max.x), 0.5f * (y0 + y1), 0.5f * (cabinet.min.z + cabinet.max.z)};
    f.clearCube = volume("CoinCrearCube", stage_point(mid),
                         {cabinet.max.x - cabinet.min.x, y1 - y0, cabinet.max.z - cabinet.min.z});
    f.clearCube.add<CrearCoin>();
    f.clearCube.set_active(false);
    m.CoinCrearCube = f.clearCube;
}

// The item-won panel, with the item's name under its picture; it hides itself 2 s after each
// showing.
void item_won_panel(StageField& f) {
    f.itemGetDsp = image("ItemGetDsp", {}, {160, 700, 400, 300}, "item_get_panel", 30);
    words(f.itemGetDsp, "ITEM GET!", {250, 942, 220, 50}, 28);
    f.itemGetImg = image("ItemGetImg", f.itemGetDsp, {270, 752, 180, 180}, "", 31);
    Object name = create_object("ItemGetName", f.itemGetDsp);
    PageCaption& named = name.add<PageCaption>();
    named.page = f.itemGetImg;
    named.body = create_object("ItemGetWhat", f.itemGetDsp);
    words(named.body, "", {170, 708, 380, 44}, 26);
    named.body.get<UiText>()->layer = 31;
    named.pages = {{texture("item_1"), {"", "Zombie clear"}},
                   {texture("item_2"), {"", "Side pockets"}},
                   {texture("item_3"), {"", "Fever"}}};
    f.itemGetDsp.add<TimeDel>().Times = 2;
    f.itemGetDsp.set_active(false);
}

// The front volume counts, the side gaps remove; whatever falls past everything goes to
// CoinDel2 (coins) and to a collector that lets coins by (pieces).
void collection_volumes(StageField& f, Object board, const PusherField& field) {
    f.front = field.front_volume;
    collector(f.front, f, board, true);
    for (Object side : {field.side_volume_left, field.side_volume_right}) {
        collector(side, f, board, false);
        f.sides.push_back(side);
    }
    f.lost = volume("LostCollect", {0, -10.f, 0}, {60.f, 2.f, 60.f});
    f.lost.add<CoinDel2>();
    collector(f.lost, f, board, false).DelMode = false;
}

// Reach shows the chance panel; its activation starts the countdown on the panel's digits.
void chance_panel(StageField& f, Object board) {
    // Along the field's top, over the back wall: not over the hint line (under reach the coach
    // there names the colour whose last spheres start the fever), nor over the front edge,
    // where the reach prize that started it and the coins are seen falling; clear of the side
    // counter at the top left.
    f.chancePanel = image("ChancePanel", {}, {210, 1180, 360, 76}, "chance_panel", 25);
    f.chancePanel.add<AudioSource>();
    words(f.chancePanel, "CHANCE", {236, 1180, 236, 76}, 36);
    digits(f.chancePanel, {478, 1190, 72, 56}, 2, 25);
    ChanceTime& chance = f.chancePanel.add<ChanceTime>();
    chance.sufiaMain = board;
    chance.SE1 = sound("chance_tick");
    f.chancePanel.set_active(false);
}

// The board's field-side links.
void link_board(const StageField& f, Object board) {
    auto* b = board.get<SufiaData>();
    if (!b) return;
    b->MainObj = f.main;
    b->SideObjct = f.sidePockets;
    b->ChancePanel = f.chancePanel;
    b->ChanceTimes = f.chancePanel;  // the counter rides on the panel
    b->itemPoint = f.itemPoint;
    b->items = f.items;
}

}  // namespace

// The order of the steps is the order the objects are made in, which the state hash of a run
// follows: keep it.
StageField build_stage_field(Object board, bool time_stage) {
    StageField f;
    const PusherFieldLayout layout;
    const PusherField field = lay_pusher_field(f, layout);
    CoinMain& m = field_controller(f, board, time_stage, field);
    // What a stored field must keep to, from the cabinet (a record outside is set aside).
    m.fieldLimits = stage_field_limits(layout);
    displays_music_cameras(f, m);
    prizes_and_fever_event(f, m, layout);
    slides(f, m);
    clearing_volume(f, m, layout);
    item_won_panel(f);
    f.sidePockets = side_pockets(f, board, field);
    collection_volumes(f, board, field);
    chance_panel(f, board);
    touch_panel(f);
    link_board(f, board);
    return f;
}

}  // namespace sufia
