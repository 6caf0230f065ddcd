#pragma once
// The secrets screen "SecretsScene": the three secret fighters standing side by side, each
// under the badge of the feat that opens it — lit once earned, dark with its "not yet" mark
// and a black silhouette of the fighter before — and a way back to the main menu.
namespace dh {

class Scene;

void BuildSecretsScene(Scene& scene);

}  // namespace dh
