/*
 * Builds UI pictures and digit displays on scene objects; a digit display makes one child picture
 * per place through the image helper, and the fitted variant adds a fit rectangle to it.
 */
#include "scenes/Widgets.h"

namespace sufia {

Object image(const std::string& name, Object parent, Rect rect, const std::string& tex, int layer) {
    Object o = create_object(name, parent);
    UiImage& img = o.add<UiImage>();
    img.rect = rect;
    img.texture = texture(tex);
    img.layer = layer;
    return o;
}

SUJI_APP& digits(Object o, Rect rect, int places, int layer) {
    SUJI_APP& d = o.add<SUJI_APP>();
    Texture* faces[] = {&d.guiTime0, &d.guiTime1, &d.guiTime2, &d.guiTime3, &d.guiTime4,
                        &d.guiTime5, &d.guiTime6, &d.guiTime7, &d.guiTime8, &d.guiTime9};
    d.PV.clear();
    for (int k = 0; k < 10; ++k) {
        *faces[k] = texture("digit_" + std::to_string(k));
        d.PV.push_back(*faces[k]);
    }
    d.Counts = places;
    // Element 0 stays an empty object so that SUJI[i] is place i counted from the ones. With
    // rect.x 0, rect.w 90 and 3 places, w is 30 and place 1 starts at x = 60.
    d.SUJI.assign(1, Object{});
    const float w = rect.w / static_cast<float>(places);
    for (int i = 1; i <= places; ++i)
        d.SUJI.push_back(image("Digit" + std::to_string(i), o,
                               {rect.x + rect.w - w * static_cast<float>(i), rect.y, w, rect.h}, "digit_0", layer + 1));
    return d;
}

SUJI_APP& fitted_digits(Object o, Rect rect, int places, int layer) {
    SUJI_APP& d = digits(o, rect, places, layer);
    d.Fit = rect;
    return d;
}

}  // namespace sufia
