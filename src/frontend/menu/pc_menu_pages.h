// Creators of the front-end page handlers, registered by page name in
// PCMenuManager::RegisterHandlers. Each returns a new handler of the kind
// its name says: a MNU_CPageHandler ("PageHandler"), a MNU_CFocusableHandler
// ("ElementHandler" and the shared handlers) or a MNU_CElementHandler
// ("ImageHandler"), as a void pointer.
#pragma once

// Shared handlers.
void* PCMenu_NewEscapeHandler();
void* PCMenu_NewRolloverSoundHandler();
void* PCMenu_NewClickSoundHandler();
// Message boxes.
void* PCMenu_NewMessageBoxButtonsHandler();
void* PCMenu_NewMessageBoxPageHandler();
void* PCMenu_NewTimedMessageBoxPageHandler();
void* PCMenu_NewInfoBoxPageHandler();
// Main menu, options hub, pre-in-game page, map list.
void* PCMenu_NewMainMenuElementHandler();
void* PCMenu_NewMainMenuPageHandler();
void* PCMenu_NewOptionsElementHandler();
void* PCMenu_NewPreInGamePageHandler();
void* PCMenu_NewMapListElementHandler();
void* PCMenu_NewMapListPageHandler();
// Profile pages.
void* PCMenu_NewProfileMenuElementHandler();
void* PCMenu_NewProfileMenuPageHandler();
void* PCMenu_NewCreateProfileElementHandler();
void* PCMenu_NewCreateProfilePageHandler();
// Sound and game options.
void* PCMenu_NewSoundElementHandler();
void* PCMenu_NewSoundPageHandler();
void* PCMenu_NewGameOptionsElementHandler();
void* PCMenu_NewGameOptionsPageHandler();
// Controls.
void* PCMenu_NewControlsElementHandler();
void* PCMenu_NewControlsPageHandler();
// Video.
void* PCMenu_NewVideoElementHandler();
void* PCMenu_NewVideoPageHandler();
void* PCMenu_NewAdvancedVideoElementHandler();
void* PCMenu_NewAdvancedVideoPageHandler();
// Save and load.
void* PCMenu_NewLoadListElementHandler();
void* PCMenu_NewLoadPageHandler();
void* PCMenu_NewSaveListElementHandler();
void* PCMenu_NewSavePageHandler();
void* PCMenu_NewSavePointImageHandler();
// In-game menu, game over, save confirmation.
void* PCMenu_NewInGameElementHandler();
void* PCMenu_NewInGamePageHandler();
void* PCMenu_NewGameOverElementHandler();
void* PCMenu_NewGameOverPageHandler();
void* PCMenu_NewSaveConfirmationElementHandler();
void* PCMenu_NewSaveConfirmationPageHandler();
