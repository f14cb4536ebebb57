// What the page and the motion renderer both draw for the agreement test:
// a raster picture (a data URL, as the backend sends pictures) under the
// asset id the gallery's scenes name.
export const agreementImages = {
    sunset: {
        url: "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAGAAAAA2CAIAAAC3LQuFAAAACXBIWXMAAAABAAAAAQBPJcTWAAACeklEQVR4nO2aP2tUQRTF7wdQGwtRIRb+AS0WhVVsNoVFsBFBErskCCmUQPQDaFxFIiaiTRKrYJHSUgTBPl1SpFTSKIRUki+wSc561sfdvDfru08Jqx44xcyZy52ZH9y9s8vaY9spVMusULYTU6sVU3QD7BCS7e7GJEClAA3Y4D4NmhWq2E2r0YgpukEwfaN9s5AESIAE6MAA1e0wtNW8CG03T0E3zDLR+TJ3Ejp9yaDUsbnKyM2ZY9DIFctEx/spQCfsEPTtaT0THe9/n65BN+0IlILCVUZ+fnEBOlM/molOyt8P6NOzedC5Yzb5g8j6kwnSwQBTmPeOt2++sHy7NyAEIAzBM+faRD4sDpEFBpjC9H4PQO9ml0DhlhmEAaakk/kPzHDt1YcvewNCAMIQfH/AcO3Xb6dJAQNMYab8TvPmidjh/WV95/clRofjobP28c1VCIP8Ks/o8/ize2eqZmuvaivP7162zjadPO5EPo8vsU6eBCC/ysLpyuMKqsAXoDCgUbOvzWvQaDcg+gThEeTFVYLDnXFzn4cgvJ8qMa6CF6gRnM9Df+PR2PhPvzcghCH4/fzw9fNdeTCFmfIFKA4oWmLsWb6vVSsxforzM7ivS6wCIPQs39cqA0JTY5/qU0C+nZdv83lA1dp8HlC1Ns9SYun94TbvH4TlH4r5Eqv2UMyXWLWHYiGg6g9FD6iMAqGuxMorukEwffyrhgAJkAAJkAAJ0F8FSG3+14CKH4oCRCW/agiQAAUAFfzcIUACpBIToAMApDavh+LvAeqSAAmQAAmQAPU9oPL67/7EKUACJEACJEACJEACJEACJEACJEACJEAC9G8B2gMp3hr9pSfUsAAAAABJRU5ErkJggg==",
        width: 96,
        height: 54,
    },
};

export const agreementFps = 30;
